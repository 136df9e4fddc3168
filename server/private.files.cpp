/*
 * Keeps folders and files to their owner in two ways: a umask for what the process creates later,
 * and explicit modes for paths that may exist already. Failures are thrown with the path in the
 * message.
 */
#include "private.files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto folderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto fileMode = QFile::ReadOwner | QFile::WriteOwner;

std::string text(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

} // namespace

namespace PrivateFiles {

void restrictNewFiles()
{
    ::umask(S_IRWXG | S_IRWXO);
}

void makeFolder(const QString &path)
{
    // mkpath also succeeds when the folder exists, so the owner and sticky bit still have to be
    // looked at. Both tests come before setPermissions, so a refused folder keeps its mode.
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create the folder " + text(path));
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        throw std::runtime_error("cannot read the folder " + text(path));
    if (status.st_uid != ::geteuid())
        throw std::runtime_error("the folder " + text(path) + " belongs to another user; give the server a folder of its own");
    if (status.st_mode & S_ISVTX)
        throw std::runtime_error("the folder " + text(path) + " is shared (sticky bit); give the server a folder of its own");
    if (!QFile::setPermissions(path, folderMode))
        throw std::runtime_error("cannot make the folder " + text(path) + " private");
}

void makeFile(const QString &path)
{
    // A file not created yet is no error; its mode then comes from the umask in force when it is
    // made.
    if (!QFileInfo::exists(path))
        return;
    if (!QFile::setPermissions(path, fileMode))
        throw std::runtime_error("cannot make the file " + text(path) + " private");
}

} // namespace PrivateFiles

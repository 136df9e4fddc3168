#pragma once

#include <QString>

// The data folder holds sign-in codes and sessions: nobody but the server's
// own user may read it. Folders are 0700 and files 0600, whatever the
// process umask was and whatever an earlier run left behind.
namespace PrivateFiles {

// Files and folders this process creates from now on (SQLite's journals,
// temporary files) are private too.
void restrictNewFiles();

// Creates the folder, or takes an existing one, and makes it 0700. Refuses
// a folder of another user or a shared one such as /tmp (sticky bit), which
// must not be narrowed. Throws std::runtime_error with the reason.
void makeFolder(const QString &path);

// Makes the file 0600 when it exists. Throws std::runtime_error on failure.
void makeFile(const QString &path);

} // namespace PrivateFiles

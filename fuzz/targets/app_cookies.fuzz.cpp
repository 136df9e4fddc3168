// The cookie jar's file, written by an earlier run or damaged since, loaded
// at start; then the same bytes as a Set-Cookie header from the server, which
// the jar takes and saves, and the saved file loaded again.
#include "app.log.h"
#include "cookie.jar.h"
#include "fuzz.support.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>
#include <memory>

namespace {

// Removed when the run ends.
std::unique_ptr<QTemporaryDir> folder;

void writeJarFile(const QByteArray &bytes)
{
    QFile file(folder->filePath(QStringLiteral("cookies.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietAppLog();
    // Saving syncs the file: on a memory file system that costs little.
    const QString shm = QStringLiteral("/dev/shm");
    folder = QFileInfo(shm).isWritable() ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/kardia-fuzz-XXXXXX"))
                                         : std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    writeJarFile(bytes);
    {
        PersistentCookieJar jar(folder->path());
        (void)jar.cookiesForUrl(QUrl(QStringLiteral("https://kardia.example/item/get")));
    }
    writeJarFile({});
    {
        PersistentCookieJar jar(folder->path());
        const QUrl server(QStringLiteral("https://kardia.example/user/authenticate"));
        (void)jar.setCookiesFromUrl(QNetworkCookie::parseCookies(bytes), server);
        (void)jar.cookiesForUrl(server);
    }
    PersistentCookieJar reloaded(folder->path());
    return 0;
}

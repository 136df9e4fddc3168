#pragma once

#include "database.h"
#include "journal.store.h"
#include "library.store.h"
#include "practice.store.h"
#include "settings.store.h"
#include "test_server.h"

#include <QDir>

#include <QString>
#include <functional>
#include <optional>

// A server over a large journal written through its own stores: started once
// so that `email` signs up, stopped while `fill` writes its data folder, then
// started again. The reason when that failed.
inline std::optional<QString> startFilled(TestServer &server, const QString &dataDir, const QString &email,
                                          const std::function<bool(const QString &)> &fill)
{
    if (!server.start(dataDir) || !server.signIn(email).name().startsWith("token"))
        return QStringLiteral("the server did not start");
    server.stop();
    if (!fill(dataDir) || !server.start(dataDir))
        return QStringLiteral("could not fill the journal");
    return std::nullopt;
}

// The stopped server's own stores over its data folder, for filling it, and
// the id of the user `email` (0 when that user never signed in).
struct StoppedServer
{
    StoppedServer(const QString &dataDir, const QString &email)
        : database(QDir(dataDir).filePath(QStringLiteral("server.sqlite")))
        , userId(database.scalar(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email}).toLongLong())
    {
    }

    const Database database;
    const qint64 userId;
    LibraryStore library{database};
    PracticeStore practices{database, library};
    SettingsStore settings{database};
    JournalStore journal{database, settings};
};

#pragma once

#include "database.h"
#include "grade.event.h"
#include "item.draft.h"
#include "journal.store.h"
#include "library.store.h"
#include "practice.store.h"
#include "settings.store.h"
#include "test_server.h"

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QUuid>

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

// The stopped server's own stores over its data folder, or the database it
// was given, for filling it, and the id of the user `email` (0 when that
// user never signed in).
struct StoppedServer
{
    StoppedServer(const QString &dataDir, const QString &email)
        : StoppedServer(DatabaseAddress::sqliteFile(QDir(dataDir).filePath(QStringLiteral("server.sqlite"))), email)
    {
    }

    StoppedServer(const DatabaseAddress &address, const QString &email)
        : database(address)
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

// `items` listed items of the user, graded `events` times between them in
// turn, a review a few days after the last, with what was recalled; every
// tenth is study. Written in one transaction, the events as an import keeps
// them. False when the user never signed in.
inline bool fillGradedList(StoppedServer &stopped, int items, int events)
{
    if (stopped.userId == 0)
        return false;
    Transaction transaction(stopped.database);
    QList<qint64> itemIds;
    for (int i = 0; i < items; ++i) {
        ItemDraft draft;
        draft.title = QStringLiteral("Bench %1").arg(i);
        draft.content = QStringLiteral("Graded a hundred times.");
        itemIds.append(stopped.library.create(draft, stopped.userId).item.id());
    }
    stopped.practices.add(stopped.userId, itemIds);
    const QDateTime start(QDate(2023, 1, 2), QTime(8, 0), Qt::UTC);
    QList<GradeEvent> graded;
    graded.reserve(events);
    for (int n = 0; n < events; ++n) {
        GradeEvent event{QUuid::createUuid().toString(QUuid::WithoutBraces), itemIds.at(n % items), 1 + n % 6,
                         start.addSecs(qint64(n / items) * 3 * 86400 + n % items).toString(Qt::ISODateWithMs)};
        if (n % 10 != 9)
            event.recall = double((n * 37) % 101) / 100;
        graded.append(std::move(event));
    }
    stopped.journal.addEvents(stopped.userId, graded);
    transaction.commit();
    return true;
}

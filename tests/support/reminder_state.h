#pragma once

// A user's state file as the app leaves it after a run: the kept list of
// practices and the kept journal, written through the app's own store
// classes, and the signed-in session beside it.
#include "app_process.h"
#include "blocking_wait.h"

#include "db/journal.snapshot.h"
#include "db/user.store.h"
#include "http/http.history.h"
#include "services/list.snapshot.h"

namespace reminderstate {

using namespace Qt::StringLiterals;

enum class Kind { overdue, fresh, later };

inline QString stamp(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// One entry of the kept list, overdue by 3 days, new, or due in 10 days.
inline PracticeWithItemWithTags entry(qint64 userId, qint64 itemId, Kind kind, const QDateTime &now)
{
    Schedule schedule;
    schedule.lastChange = stamp(now);
    if (kind == Kind::overdue) {
        schedule = {.grade = 3, .interval = 1, .repetition = 1, .lastChange = stamp(now.addDays(-4))};
    } else if (kind == Kind::later) {
        schedule = {.grade = 4, .interval = 10, .repetition = 2, .lastChange = stamp(now)};
    }
    const Item item(itemId, u"Text %1"_s.arg(itemId), u"Plain text number %1, to be learnt by heart."_s.arg(itemId),
                    stamp(now.addDays(-40)), userId);
    return {Practice(userId, itemId, schedule), ItemWithTags{item, {}, {}, {}}};
}

// A list of `due` overdue, `fresh` new and `later` not yet due entries.
inline QList<PracticeWithItemWithTags> list(qint64 userId, int due, int fresh, int later, const QDateTime &now)
{
    QList<PracticeWithItemWithTags> entries;
    qint64 id = 1000;
    for (int n = 0; n < later; ++n)
        entries.append(entry(userId, ++id, Kind::later, now));
    for (int n = 0; n < due; ++n)
        entries.append(entry(userId, ++id, Kind::overdue, now));
    for (int n = 0; n < fresh; ++n)
        entries.append(entry(userId, ++id, Kind::fresh, now));
    return entries;
}

// Writes the user's state file in `dataFolder` with this list and a journal
// of practices at these moments.
inline void fill(const QString &dataFolder, qint64 userId, const QList<PracticeWithItemWithTags> &entries,
                 const QList<QDateTime> &practised)
{
    UserStore state(userId, QDir(dataFolder).filePath(u"state-%1.sqlite"_s.arg(userId)));
    blockingWait(state.open());
    blockingWait(ListSnapshot::replace(state, entries));
    QStringList rows;
    for (qsizetype n = 0; n < practised.size(); ++n) {
        Schedule schedule{.grade = 4, .interval = 1, .repetition = 1, .lastChange = stamp(practised.at(n))};
        rows.append(PracticeHistory::toJson({u"event-%1"_s.arg(n), PracticeChange(0, 1001, schedule), {}, {}}));
    }
    blockingWait(JournalSnapshot(state).replace(QDateTime::currentDateTimeUtc(), rows));
}

// The signed-in user `userId`, as "user/authenticate" describes them.
inline bool signIn(const QString &dataFolder, qint64 userId)
{
    const QByteArray detail = QJsonDocument(QJsonObject{{u"id"_s, userId}, {u"name"_s, u"Reader"_s},
                                                        {u"email"_s, u"reader@example.org"_s}})
                                  .toJson(QJsonDocument::Compact);
    return appprocess::keepSession(dataFolder, detail, "kardia_session=reminder-test; Path=/; HttpOnly");
}

} // namespace reminderstate

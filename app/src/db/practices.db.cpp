/*
 * Defines the practices table, turns schedules into its column values and makes the UTC time
 * stamps that go with them. Inserts and updates share one mapping from schedule to columns and
 * differ only in whether the item id is set. A new practice gets its time from utcTimeStamp.
 */
#include "practices.db.h"

#include "globals/dev.global.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

PracticesCompanion PracticesCompanion::insert(qint64 itemId, const Schedule &schedule)
{
    // Built on update, so a new schedule column needs adding to only one of the two.
    PracticesCompanion values = update(schedule);
    values.itemId = itemId;
    return values;
}

PracticesCompanion PracticesCompanion::update(const Schedule &schedule)
{
    // The empty first slot is itemId: an update then leaves the row's key alone. The rest is
    // matched to the struct's fields by position.
    return {std::nullopt,        schedule.grade,      schedule.interval,  schedule.repetition,
            schedule.ease,       schedule.lastChange, schedule.stability, schedule.difficulty};
}

ColumnValues PracticesCompanion::values() const
{
    ColumnValues values;
    const auto add = [&values](const QString &column, const auto &value) { addIfPresent(values, column, value); };
    add(u"item_id"_s, itemId);
    add(u"grade"_s, grade);
    add(u"interval"_s, interval);
    add(u"repetition"_s, repetition);
    add(u"ease"_s, ease);
    add(u"last_change"_s, lastChange);
    add(u"stability"_s, stability);
    add(u"difficulty"_s, difficulty);
    return values;
}

// user_id is never written and stays 0, so the key on (user_id, item_id) allows one row per item
// here. The item must exist before its practice row. The columns flagged false are the ones with a
// default.
const TableInfo &Practices::info()
{
    static const TableInfo table{
        u"practices"_s,
        u"CREATE TABLE IF NOT EXISTS practices ("
        "user_id INTEGER NOT NULL DEFAULT 0, "
        "item_id INTEGER NOT NULL REFERENCES items (id), "
        "grade INTEGER NOT NULL, "
        "interval INTEGER NOT NULL DEFAULT 0, "
        "repetition INTEGER NOT NULL DEFAULT 0, "
        "ease REAL NOT NULL DEFAULT 2.5, "
        "last_change TEXT NOT NULL, "
        "stability REAL NOT NULL DEFAULT 0, "
        "difficulty REAL NOT NULL DEFAULT 0, "
        "PRIMARY KEY (user_id, item_id))"_s,
        {{u"user_id"_s, u"userId"_s, false},
         {u"item_id"_s, u"itemId"_s},
         {u"grade"_s, u"grade"_s},
         {u"interval"_s, u"interval"_s, false},
         {u"repetition"_s, u"repetition"_s, false},
         {u"ease"_s, u"ease"_s, false},
         {u"last_change"_s, u"lastChange"_s},
         {u"stability"_s, u"stability"_s, false},
         {u"difficulty"_s, u"difficulty"_s, false}}};
    return table;
}

Practice Practices::getNew(qint64 itemId)
{
    // Only the time is set; the other schedule fields keep the defaults of Schedule.
    return Practice(0, itemId, Schedule{.lastChange = utcTimeStamp()});
}

QString utcTimeStamp(std::chrono::system_clock::time_point at)
{
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(at.time_since_epoch()).count();
    // QDateTime holds no more than milliseconds, so the rest travels separately: 1709647629123456
    // microseconds become 1709647629123 ms here and 456 below, giving 2024-03-05T14:07:09.123456Z.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC);
    return devlog::timeStamp(utc, int(micros % 1000)) + u'Z';
}

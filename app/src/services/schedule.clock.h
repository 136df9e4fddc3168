#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <optional>

// "Now" and the user's time zone, which every day count of the schedule is
// taken in. Tests build one by hand; the app takes the system's.
struct ScheduleClock
{
    QDateTime now;
    QTimeZone zone;

    static ScheduleClock system();

    QDate today() const { return localDay(now); }
    // The calendar day of a moment in the user's zone.
    QDate localDay(const QDateTime &moment) const { return moment.toTimeZone(zone).date(); }
};

// A stored time stamp (UTC ISO-8601, as the schedules and the journal write
// it) in milliseconds since the epoch; a text without an offset is read as
// UTC. None when unreadable.
std::optional<qint64> readUtcMSecs(const QString &text);
// The same as a date-time; invalid when unreadable.
QDateTime readUtcTimeStamp(const QString &text);

// Local days of many stored time stamps: the zone's offset is looked up once
// per quarter hour of UTC time, which keeps a long journal cheap to read.
class LocalDays
{
public:
    explicit LocalDays(QTimeZone zone) : m_zone(std::move(zone)) {}

    QDate dayOf(qint64 utcMSecs);
    std::optional<QDate> dayOf(const QString &utcText);

private:
    QTimeZone m_zone;
    QHash<qint64, int> m_offsets; // quarter hour → seconds east of UTC
};

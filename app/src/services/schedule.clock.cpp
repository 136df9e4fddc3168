/*
 * Turns stored time stamps into UTC milliseconds, and those into calendar days of a zone. Text
 * goes first through a hand-written reader for the common shape, and through Qt's ISO parser when
 * that one declines. LocalDays adds the zone's offset to the milliseconds and divides by the
 * length of a day; dayOf() fills the offset cache as it goes, so one instance must not be shared
 * between threads without a lock.
 */
#include "schedule.clock.h"

#include <algorithm>

namespace {

constexpr qint64 msecsPerDay = 86'400'000;
constexpr qint64 quarterHour = 900'000;
const qint64 epochJulianDay = QDate(1970, 1, 1).toJulianDay();

// Digits at [from, from + count) as a number; -1 when any is not a digit.
int digits(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The shape the app and the server write: 2024-03-05T14:07:09.123[456]Z.
std::optional<qint64> readCommonShape(const QString &text)
{
    // Twenty characters is the shape without a fraction; testing the size first keeps the at()
    // calls in bounds.
    if (text.size() < 20 || text.back() != u'Z' || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T'
        || text.at(13) != u':' || text.at(16) != u':')
        return std::nullopt;
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    int millis = 0;
    // 2024-03-05T14:07:09.123Z has 24 characters, which leaves 3 fraction digits.
    const qsizetype fraction = text.size() - 21; // digits between "." and "Z"
    if (text.size() > 20) {
        if (text.at(19) != u'.' || fraction < 1 || fraction > 9)
            return std::nullopt;
        const int first = digits(text, 20, std::min<qsizetype>(fraction, 3));
        if (first < 0 || (fraction > 3 && digits(text, 23, fraction - 3) < 0))
            return std::nullopt;
        // A fraction of "5" is 500 ms and "12" is 120 ms; digits after the third are checked but
        // dropped, not rounded.
        millis = fraction == 1 ? first * 100 : fraction == 2 ? first * 10 : first;
    }
    return (date.toJulianDay() - epochJulianDay) * msecsPerDay + (hour * 3600 + minute * 60 + second) * 1000LL
        + millis;
}

} // namespace

ScheduleClock ScheduleClock::system()
{
    return {QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone()};
}

std::optional<qint64> readUtcMSecs(const QString &text)
{
    if (const auto common = readCommonShape(text))
        return common;
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    // Relabels the same clock reading as UTC; a conversion would shift it by this computer's
    // offset.
    if (moment.timeSpec() == Qt::LocalTime)
        moment.setTimeSpec(Qt::UTC);
    return moment.toMSecsSinceEpoch();
}

QDateTime readUtcTimeStamp(const QString &text)
{
    const auto msecs = readUtcMSecs(text);
    return msecs ? QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC) : QDateTime();
}

QDate LocalDays::dayOf(qint64 utcMSecs)
{
    // Integer division rounds toward zero, so moments before 1970 are shifted to round down: -1 ms
    // belongs to bucket -1, not 0.
    const qint64 bucket = utcMSecs >= 0 ? utcMSecs / quarterHour : (utcMSecs - quarterHour + 1) / quarterHour;
    auto offset = m_offsets.constFind(bucket);
    if (offset == m_offsets.cend()) {
        // The offset at the bucket's start serves all its moments, which holds while the zone
        // changes its offset on quarter hours.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(bucket * quarterHour, Qt::UTC);
        offset = m_offsets.insert(bucket, m_zone.offsetFromUtc(at));
    }
    const qint64 local = utcMSecs + qint64(*offset) * 1000;
    // Rounds down as above: a local value of -1 ms is day -1, 31 December 1969.
    const qint64 day = local >= 0 ? local / msecsPerDay : (local - msecsPerDay + 1) / msecsPerDay;
    return QDate::fromJulianDay(epochJulianDay + day);
}

std::optional<QDate> LocalDays::dayOf(const QString &utcText)
{
    const auto msecs = readUtcMSecs(utcText);
    if (!msecs)
        return std::nullopt;
    return dayOf(*msecs);
}

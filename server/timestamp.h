#pragma once

#include <QDateTime>
#include <QString>

// Change stamps: UTC, ISO 8601 with milliseconds and "Z".
inline QString currentTimestamp()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

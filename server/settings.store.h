#pragma once

#include "schedule.choice.h"

#include <QJsonObject>

class Database;

// Each user's settings: the schedule their items follow, and whatever
// members a newer application keeps beside it, sent back as they came.
class SettingsStore
{
public:
    // The most a user's settings may take as compact JSON.
    static constexpr qsizetype maxBytes = 16 * 1024;

    explicit SettingsStore(const Database &database) : m_database(database) {}

    // Whether the user has stored settings.
    bool isChosen(qint64 userId) const;

    // The defaults for a user who never chose.
    ScheduleChoice choice(qint64 userId) const;

    // {"schedule": …, "targetRecall": …} and the other members kept.
    QJsonObject document(qint64 userId) const;

    struct Change
    {
        ScheduleChoice before;
        ScheduleChoice after;
        QJsonObject document; // as now stored
    };

    // Stores `body` over the user's settings: each member it has replaces
    // the stored one, those it lacks stay. Runs inside the caller's
    // Transaction. HttpError 400, nothing stored, for a schedule or target
    // out of bounds or settings larger than maxBytes.
    Change put(qint64 userId, const QJsonObject &body);

private:
    struct Stored
    {
        ScheduleChoice choice;
        QJsonObject others;
    };
    Stored stored(qint64 userId) const;

    const Database &m_database;
};

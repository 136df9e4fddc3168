#pragma once

#include "globals/service.registry.h"
#include "schedule.choice.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <array>
#include <memory>

class OutboxService;
class UserStore;

// The signed-in user's settings that the server keeps, so that every device
// folds the schedule the same way (which schedule, and its target recall) and
// shows the same daily goal.
// The last document the server answered is kept in the user's state file and
// used offline; a change is committed to the outbox and shows at once.
// Members this version does not know (a newer one's) go back unchanged.
class UserSettings : public QObject, public Registered<UserSettings>
{
    Q_OBJECT

public:
    // Follows `outbox` (the registered one when none is given).
    explicit UserSettings(QObject *parent = nullptr, OutboxService *outbox = nullptr);
    // For a run without the outbox (the reminder): `document`, the last one
    // kept or waiting, is in force.
    explicit UserSettings(QJsonObject document);
    ~UserSettings() override;

    // The schedule of the newest live instance: the one rule by which this
    // application steps schedules itself. Classic when there is none.
    static ScheduleChoice current();

    // The document in force: the last change still waiting, else the server's.
    QJsonObject document() const;
    // Its schedule; classic for a document that does not read as one.
    ScheduleChoice choice() const;

    // The items a day the user means to practise: one of those offered; the
    // default for a document without one or with another value.
    static constexpr std::array<int, 4> dailyGoals{5, 10, 20, 50};
    static constexpr int defaultDailyGoal = 10;
    int dailyGoal() const;
    static int dailyGoalOf(const QJsonObject &settings);

    // Commits `members` over the document in force for the server; throws
    // when it cannot be kept.
    QCoro::Task<> change(QJsonObject members);
    QCoro::Task<> change(bool adaptive, double targetRecall);
    // Throws std::invalid_argument for a goal not offered.
    QCoro::Task<> changeDailyGoal(int goal);
    // Asks the server for the document, unless a change waits to reach it.
    QCoro::Task<> refresh();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> open();
    // Not awaited where the answer already shows: a failure is logged.
    static QCoro::Task<> keep(std::shared_ptr<UserStore> state, QJsonObject settings);
    void setKnown(const QJsonObject &known);

    QPointer<OutboxService> m_outbox;
    QJsonObject m_known;
    // The newest live instance; a plain pointer, so it outlives every instance at exit.
    static inline UserSettings *s_live = nullptr;
};

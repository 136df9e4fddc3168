#pragma once

#include "daily.reminder.h"
#include "helpers/debouncer.h"
#include "navigation/screen.h"

#include <QCoroTask>
#include <optional>

// Shows and switches the dark-mode flag (or following the desktop), the
// schedule the user's practice follows and the daily goal (kept on the server
// for every device), and the daily reminder (kept on this computer).
class SettingsScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)
    Q_PROPERTY(bool followsSystem READ followsSystem NOTIFY isDarkModeChanged)
    Q_PROPERTY(bool systemPreferenceKnown READ systemPreferenceKnown NOTIFY isDarkModeChanged)
    Q_PROPERTY(bool scheduleShown READ scheduleShown CONSTANT)
    Q_PROPERTY(bool adaptive READ adaptive NOTIFY scheduleChanged)
    Q_PROPERTY(int targetRecallPercent READ targetRecallPercent NOTIFY scheduleChanged)
    Q_PROPERTY(int minTargetRecallPercent READ minTargetRecallPercent CONSTANT)
    Q_PROPERTY(int maxTargetRecallPercent READ maxTargetRecallPercent CONSTANT)
    Q_PROPERTY(int dailyGoal READ dailyGoal NOTIFY dailyGoalChanged)
    Q_PROPERTY(QList<int> dailyGoals READ dailyGoals CONSTANT)
    Q_PROPERTY(DailyReminder *reminder READ reminder CONSTANT)

public:
    SettingsScreen();

    bool isDarkMode() const;
    Q_INVOKABLE void setDarkMode(bool value);
    // The desktop's light or dark preference decides while it states one.
    bool followsSystem() const;
    bool systemPreferenceKnown() const;
    Q_INVOKABLE void setFollowsSystem(bool on);

    // Only for a signed-in user, whose settings the server keeps.
    bool scheduleShown() const;
    bool adaptive() const;
    int targetRecallPercent() const;
    int minTargetRecallPercent() const;
    int maxTargetRecallPercent() const;
    // Commits the choice; an error is told and the shown choice goes back.
    // Steps of the target recall are committed once they pause.
    Q_INVOKABLE void setSchedule(bool adaptive, int targetRecallPercent);

    int dailyGoal() const;
    QList<int> dailyGoals() const;
    // Commits the goal; an error is told and the shown goal goes back.
    Q_INVOKABLE void setDailyGoal(int goal);

    DailyReminder *reminder() { return &m_reminder; }

Q_SIGNALS:
    void isDarkModeChanged();
    void scheduleChanged();
    void dailyGoalChanged();

protected:
    void onClose() override;

private:
    QCoro::Task<> changeSchedule(bool adaptive, int targetRecallPercent);
    QCoro::Task<> changeDailyGoal(int goal);
    void commitTarget();

    Debouncer m_targetSteps;
    std::optional<int> m_pendingTarget;
    DailyReminder m_reminder;
};

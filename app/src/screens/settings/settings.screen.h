#pragma once

#include "daily.reminder.h"
#include "helpers/debouncer.h"
#include "navigation/screen.h"

#include <QCoroTask>
#include <optional>

// Shows and switches the dark-mode flag, and the schedule the user's
// practice follows (kept on the server for every device), and the daily
// reminder (kept on this computer).
class SettingsScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)
    Q_PROPERTY(bool scheduleShown READ scheduleShown CONSTANT)
    Q_PROPERTY(bool adaptive READ adaptive NOTIFY scheduleChanged)
    Q_PROPERTY(int targetRecallPercent READ targetRecallPercent NOTIFY scheduleChanged)
    Q_PROPERTY(int minTargetRecallPercent READ minTargetRecallPercent CONSTANT)
    Q_PROPERTY(int maxTargetRecallPercent READ maxTargetRecallPercent CONSTANT)
    Q_PROPERTY(DailyReminder *reminder READ reminder CONSTANT)

public:
    SettingsScreen();

    bool isDarkMode() const;
    Q_INVOKABLE void setDarkMode(bool value);

    // Only for a signed-in user, whose settings the server keeps.
    bool scheduleShown() const;
    bool adaptive() const;
    int targetRecallPercent() const;
    int minTargetRecallPercent() const;
    int maxTargetRecallPercent() const;
    // Commits the choice; an error is told and the shown choice goes back.
    // Steps of the target recall are committed once they pause.
    Q_INVOKABLE void setSchedule(bool adaptive, int targetRecallPercent);

    DailyReminder *reminder() { return &m_reminder; }

Q_SIGNALS:
    void isDarkModeChanged();
    void scheduleChanged();

protected:
    void onClose() override;

private:
    QCoro::Task<> changeSchedule(bool adaptive, int targetRecallPercent);
    void commitTarget();

    Debouncer m_targetSteps;
    std::optional<int> m_pendingTarget;
    DailyReminder m_reminder;
};

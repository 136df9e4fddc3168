/*
 * Backs the settings page without copies of its own: getters read the theme and user-settings
 * services each time, and the constructor passes the services' change signals on to QML. Schedule
 * and goal changes go out as coroutines; if one throws, the matching signal is emitted again so
 * that bindings re-read the value still in force. Steps of an already adaptive target wait in
 * m_pendingTarget until the debouncer fires or the screen closes.
 */
#include "settings.screen.h"

#include "platform/system.appearance.h"
#include "screens/dialogs/dialogs.h"
#include "services/user.settings.h"
#include "theme/theme.service.h"
#include "theme/theme.state.h"

#include <cmath>

namespace {

int percent(double share)
{
    // Rounds because a cast alone truncates: 0.29 * 100 is 28.999… in binary, which would show as
    // 28 instead of 29.
    return int(std::lround(share * 100));
}

} // namespace

SettingsScreen::SettingsScreen()
    : Screen(QStringLiteral("settings/SettingsScreenView.qml"))
    , m_targetSteps(std::chrono::milliseconds(700))
{
    connect(&ThemeState::g(), &ThemeState::isDarkModeChanged, this, &SettingsScreen::isDarkModeChanged);
    if (gi.isRegistered<SystemAppearance>())
        connect(&SystemAppearance::g(), &SystemAppearance::changed, this, &SettingsScreen::isDarkModeChanged);
    if (scheduleShown()) {
        connect(&UserSettings::g(), &UserSettings::changed, this, &SettingsScreen::scheduleChanged);
        connect(&UserSettings::g(), &UserSettings::changed, this, &SettingsScreen::dailyGoalChanged);
    }
}

bool SettingsScreen::isDarkMode() const
{
    return ThemeState::g().isDarkMode();
}

void SettingsScreen::setDarkMode(bool value)
{
    ThemeService::setIsDarkMode(value);
}

bool SettingsScreen::followsSystem() const
{
    return ThemeService::followsSystem();
}

bool SettingsScreen::systemPreferenceKnown() const
{
    return ThemeService::systemPreferenceKnown();
}

void SettingsScreen::setFollowsSystem(bool on)
{
    ThemeService::setFollowsSystem(on);
    // followsSystem shares this signal, and ThemeState emits its own only when the dark flag
    // flips. Without this line, a switch that leaves the colours as they are would not refresh the
    // bindings.
    Q_EMIT isDarkModeChanged();
}

bool SettingsScreen::scheduleShown() const
{
    return gi.isRegistered<UserSettings>();
}

bool SettingsScreen::adaptive() const
{
    return scheduleShown() && UserSettings::g().choice().kind == ScheduleChoice::Kind::adaptive;
}

int SettingsScreen::targetRecallPercent() const
{
    return percent(scheduleShown() ? UserSettings::g().choice().targetRecall : ScheduleChoice::defaultTargetRecall);
}

int SettingsScreen::minTargetRecallPercent() const
{
    return percent(ScheduleChoice::minTargetRecall);
}

int SettingsScreen::maxTargetRecallPercent() const
{
    return percent(ScheduleChoice::maxTargetRecall);
}

void SettingsScreen::setSchedule(bool adaptive, int targetRecallPercent)
{
    // Only a step within adaptive waits. Steps to 88, 89 and 90 in quick succession overwrite each
    // other, and just 90 is sent.
    if (adaptive && this->adaptive()) {
        m_pendingTarget = targetRecallPercent;
        m_targetSteps.call([this] { commitTarget(); });
        return;
    }
    // A change of kind goes out at once and first drops a waiting step, which would otherwise fire
    // later as changeSchedule(true, …) and turn adaptive back on.
    m_targetSteps.cancel();
    m_pendingTarget.reset();
    changeSchedule(adaptive, targetRecallPercent);
}

void SettingsScreen::commitTarget()
{
    // The exchange empties the slot while reading it, so a second call sends nothing.
    if (const std::optional<int> target = std::exchange(m_pendingTarget, std::nullopt))
        changeSchedule(true, *target);
}

void SettingsScreen::onClose()
{
    m_targetSteps.cancel();
    commitTarget(); // leaving never drops a step the user made
}

QCoro::Task<> SettingsScreen::changeSchedule(bool adaptive, int targetRecallPercent)
{
    // Taken before the wait, since the screen may be gone when the call returns; it is checked
    // before emitting.
    const auto alive = guard();
    try {
        co_await UserSettings::g().change(adaptive, targetRecallPercent / 100.0);
    } catch (const std::exception &error) {
        snackbar(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
        if (alive)
            Q_EMIT scheduleChanged(); // the choice shown goes back to the one in force
    }
}

int SettingsScreen::dailyGoal() const
{
    return scheduleShown() ? UserSettings::g().dailyGoal() : UserSettings::defaultDailyGoal;
}

QList<int> SettingsScreen::dailyGoals() const
{
    return {UserSettings::dailyGoals.cbegin(), UserSettings::dailyGoals.cend()};
}

void SettingsScreen::setDailyGoal(int goal)
{
    // Picking the goal already in force sends nothing.
    if (scheduleShown() && goal != dailyGoal())
        changeDailyGoal(goal);
}

QCoro::Task<> SettingsScreen::changeDailyGoal(int goal)
{
    const auto alive = guard();
    try {
        co_await UserSettings::g().changeDailyGoal(goal);
    } catch (const std::exception &error) {
        snackbar(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
        if (alive)
            Q_EMIT dailyGoalChanged();
    }
}

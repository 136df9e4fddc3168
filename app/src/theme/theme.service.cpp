/*
 * Works out whether the interface is dark and hands the result to ThemeState. The setters write
 * storage first and then call apply(), which reads storage again, so storage must be up before the
 * first call. A change signal from the desktop takes the same path.
 */
#include "theme.service.h"

#include "globals/dev.global.h"
#include "platform/system.appearance.h"
#include "storage/storage.service.h"
#include "theme.state.h"

namespace {

std::optional<bool> systemPrefersDark()
{
    return gi.isRegistered<SystemAppearance>() ? SystemAppearance::g().prefersDark() : std::nullopt;
}

} // namespace

void ThemeService::init()
{
    d(QStringLiteral("onInit"), DebugName::mk, trace());
    StorageService::theme().init();
    if (gi.isRegistered<SystemAppearance>())
        QObject::connect(&SystemAppearance::g(), &SystemAppearance::changed, &ThemeState::g(), &ThemeService::apply);
    apply();
}

void ThemeService::setIsDarkMode(bool value)
{
    StorageService::theme().isDarkModeWrite(value);
    apply();
}

bool ThemeService::followsSystem()
{
    return StorageService::theme().followsSystem();
}

void ThemeService::setFollowsSystem(bool on)
{
    StorageService::theme().followsSystemWrite(on);
    apply();
}

bool ThemeService::systemPreferenceKnown()
{
    return systemPrefersDark().has_value();
}

void ThemeService::apply()
{
    const std::optional<bool> system = followsSystem() ? systemPrefersDark() : std::nullopt;
    // With a desktop that states light and a stored true, following gives false; with neither
    // value, the result is light.
    ThemeState::g().setIsDarkMode(system.value_or(StorageService::theme().isDarkMode().value_or(false)));
}

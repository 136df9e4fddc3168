#include "settings.screen.h"

#include "theme/theme.service.h"
#include "theme/theme.state.h"

SettingsScreen::SettingsScreen()
    : Screen(QStringLiteral("settings/SettingsScreenView.qml"))
{
    connect(&ThemeState::g(), &ThemeState::isDarkModeChanged, this, &SettingsScreen::isDarkModeChanged);
}

bool SettingsScreen::isDarkMode() const
{
    return ThemeState::g().isDarkMode();
}

void SettingsScreen::setDarkMode(bool value)
{
    ThemeService::setIsDarkMode(value);
}

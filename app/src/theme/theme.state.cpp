/*
 * Stores the flag and signals only when its value changes.
 */
#include "theme.state.h"

void ThemeState::setIsDarkMode(bool value)
{
    if (m_isDarkMode == value)
        return;
    m_isDarkMode = value;
    Q_EMIT isDarkModeChanged();
}

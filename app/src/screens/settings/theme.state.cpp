/*
 * Hands QML the one shared theme state, kept under C++ ownership so the engine does not delete it,
 * and signals only real flips.
 */
#include "theme.state.h"

#include <QJSEngine>

ThemeState *ThemeState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = &g();
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

void ThemeState::setIsDarkMode(bool value)
{
    if (m_isDarkMode == value)
        return;
    m_isDarkMode = value;
    Q_EMIT isDarkModeChanged();
}

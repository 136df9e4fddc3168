/*
 * Closes a screen once only, turning mounted false before onClose runs, and holds the navigator
 * weakly, so it reads null once destroyed.
 */
#include "screen.h"

#include "services/navigator.h"

Screen::Screen(QString view, QObject *parent)
    : QObject(parent)
    , m_view(std::move(view))
{
}

void Screen::close()
{
    if (!m_mounted)
        return;
    m_mounted = false;
    onClose();
    Q_EMIT mountedChanged();
}

Navigator *Screen::navigator() const
{
    return static_cast<Navigator *>(m_navigator.data());
}

void Screen::setNavigator(Navigator *navigator)
{
    m_navigator = navigator;
}

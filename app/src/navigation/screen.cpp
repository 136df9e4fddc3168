/*
 * Keeps a screen's open or closed state and passes its request to finish on to the navigator, held
 * as a weak pointer that turns null when the navigator is destroyed.
 */
#include "screen.h"

#include "navigator.h"

Screen::Screen(QString view, QObject *parent)
    : QObject(parent)
    , m_view(std::move(view))
{
}

void Screen::finish(const QVariant &value)
{
    if (Navigator *nav = navigator(); nav && m_mounted)
        nav->finish(this, value);
}

void Screen::close()
{
    if (!m_mounted)
        return;
    // Cleared before onClose() and the signal, so a finish() called from either does nothing.
    m_mounted = false;
    onClose();
    Q_EMIT mountedChanged();
}

void Screen::setPlacement(bool hasScreenBelow, QList<QObject *> dialogs)
{
    if (m_hasScreenBelow != hasScreenBelow) {
        m_hasScreenBelow = hasScreenBelow;
        Q_EMIT hasScreenBelowChanged();
    }
    if (m_dialogs != dialogs) {
        m_dialogs = std::move(dialogs);
        Q_EMIT dialogsChanged();
    }
}

Navigator *Screen::navigator() const
{
    return static_cast<Navigator *>(m_navigator.data());
}

void Screen::setNavigator(Navigator *navigator)
{
    m_navigator = navigator;
}

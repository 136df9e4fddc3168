#include "screen.h"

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

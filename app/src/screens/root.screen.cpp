#include "root.screen.h"

#include "app.state.h"

const QList<RootScreenTabDetail> &ScreensRoot::rootScreens()
{
    static const QList<RootScreenTabDetail> tabs{
        {QStringLiteral("Browse"), QStringLiteral("travel_explore")},
        {QStringLiteral("Partners"), QStringLiteral("people")},
        {QStringLiteral("Stats"), QStringLiteral("bar_chart")},
        {QStringLiteral("Practice"), QStringLiteral("sports_esports")},
    };
    return tabs;
}

RootScreen::RootScreen()
    : Screen(QStringLiteral("RootScreenView.qml"))
{
    AppState &appState = AppState::g();
    appState.setSelectedTab(m_selectedIndex);
    connect(&appState, &AppState::selectedTabChanged, this, &RootScreen::_onTabChanged);
}

QVariantList RootScreen::tabs() const
{
    QVariantList list;
    for (const auto &tab : ScreensRoot::rootScreens())
        list.append(QVariant::fromValue(tab));
    return list;
}

void RootScreen::_changePage(int index)
{
    setSelectedIndex(index);
    AppState::g().setSelectedTab(index);
}

void RootScreen::_onTabChanged()
{
    setSelectedIndex(AppState::g().selectedTab());
}

void RootScreen::setSelectedIndex(int index)
{
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

void RootScreen::onClose()
{
    disconnect(&AppState::g(), nullptr, this, nullptr);
}

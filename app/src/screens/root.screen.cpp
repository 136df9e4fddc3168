#include "root.screen.h"

#include "app.state.h"
#include "browse/browse.navigator.h"
#include "services/frame.scheduler.h"

#include <QPointer>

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
    connect(&appState, &AppState::pendingTagNavigationChanged, this, &RootScreen::_onPendingTagNavigation);
    resetBrowseTab();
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

void RootScreen::_onPendingTagNavigation()
{
    if (!AppState::g().pendingTagNavigation())
        return;
    afterNextFrame([self = QPointer(this)] {
        if (!self || !self->mounted() || self->m_selectedIndex != browseTab)
            return;
        AppState &appState = AppState::g();
        const auto tag = appState.pendingTagNavigation();
        if (!tag)
            return;
        if (self->m_browseNavigator.mounted())
            self->m_browseNavigator.push(BrowseNavigator::tagRoute,
                                         BrowseNavigator::build(BrowseNavigator::tagRoute, QVariant::fromValue(*tag)));
        appState.clearPendingTagNavigation();
    });
}

void RootScreen::resetBrowseTab()
{
    m_browseNavigator.pushAndRemoveAll(BrowseNavigator::browseRoute,
                                       BrowseNavigator::build(BrowseNavigator::browseRoute, {}));
}

void RootScreen::setSelectedIndex(int index)
{
    if (m_selectedIndex == index)
        return;
    if (m_selectedIndex == browseTab)
        resetBrowseTab();
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

void RootScreen::onClose()
{
    disconnect(&AppState::g(), nullptr, this, nullptr);
}

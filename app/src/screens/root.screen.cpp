/*
 * Shows one tab at a time, building its screen on selection and closing it on leaving. AppState
 * holds the selected index as well, and changes run both ways: _changePage sets the screen first
 * and then AppState, and a signal coming back through _onTabChanged stops at the equal index in
 * setSelectedIndex. A pending tag is opened a frame later, on the Browse tab's navigator.
 */
#include "root.screen.h"

#include "browse/browse.navigator.h"
#include "dbviewer/database.viewer.screen.h"
#include "helpers/frame.scheduler.h"
#include "practice/practice.items.screen.h"
#include "services/app.state.h"
#include "stats/stats.screen.h"

const QList<RootScreenTabDetail> &ScreensRoot::rootScreens()
{
    // Order matters: browseTab and practiceTab in the header are positions in this list. The
    // entries hold builders, not screens, so each call gives a new one.
    static const QList<RootScreenTabDetail> tabs{
        {[] { return std::make_unique<BrowseNavigator>(); }, QStringLiteral("Browse"), QStringLiteral("travel_explore")},
        {[] { return std::make_unique<DatabaseViewerScreen>(QStringLiteral("Partners")); }, QStringLiteral("Partners"),
         QStringLiteral("people")},
        {[] { return std::make_unique<StatsScreen>(); }, QStringLiteral("Stats"),
         QStringLiteral("bar_chart")},
        {[] { return std::make_unique<PracticeItemsScreen>(); }, QStringLiteral("Practice"),
         QStringLiteral("sports_esports")},
    };
    return tabs;
}

RootScreen::RootScreen()
    : Screen(QStringLiteral("RootScreenView.qml"))
    , m_tab(ScreensRoot::rootScreens().at(practiceTab).screen())
{
    AppState &appState = AppState::g();
    // AppState takes the starting tab before the connections exist, so a new root screen does not
    // react to its own write.
    appState.setSelectedTab(m_selectedIndex);
    connect(&appState, &AppState::selectedTabChanged, this, &RootScreen::_onTabChanged);
    connect(&appState, &AppState::pendingTagNavigationChanged, this, &RootScreen::_onPendingTagNavigation);
}

RootScreen::~RootScreen()
{
    closeTab();
}

QVariantList RootScreen::tabs() const
{
    QVariantList list;
    for (const auto &tab : ScreensRoot::rootScreens())
        list.append(QVariant::fromValue(tab));
    return list;
}

Navigator *RootScreen::browseNavigator() const
{
    auto *browse = qobject_cast<BrowseNavigator *>(m_tab.get());
    return browse ? browse->tabNavigator() : nullptr;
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
    afterNextFrame([alive = guard(), this] {
        if (!alive || m_selectedIndex != browseTab)
            return;
        AppState &appState = AppState::g();
        // Read again rather than captured, since the tag may have been cleared or replaced during
        // the frame.
        const auto tag = appState.pendingTagNavigation();
        if (!tag)
            return;
        if (Navigator *browse = browseNavigator(); browse && browse->mounted())
            browse->to(BrowseNavigator::tagRoute, QVariant::fromValue(*tag));
        appState.clearPendingTagNavigation();
    });
}

void RootScreen::setSelectedIndex(int index)
{
    if (m_selectedIndex == index || index < 0 || index >= ScreensRoot::rootScreens().size())
        return;
    closeTab();
    m_selectedIndex = index;
    m_tab = ScreensRoot::rootScreens().at(index).screen();
    Q_EMIT selectedIndexChanged();
}

// The view drops the old tab's page when selectedIndexChanged is handled, so
// the screen goes once the event loop runs again.
void RootScreen::closeTab()
{
    if (!m_tab)
        return;
    m_tab->close();
    // release() keeps the unique_ptr from deleting the screen at once when setSelectedIndex
    // assigns the next one.
    m_tab.release()->deleteLater();
}

void RootScreen::onClose()
{
    // After this, a tab change in AppState no longer builds a tab for a closed screen. The tab is
    // closed here but left for the destructor to release.
    disconnect(&AppState::g(), nullptr, this, nullptr);
    if (m_tab)
        m_tab->close();
}

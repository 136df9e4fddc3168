#include "browse.navigator.h"

#include "globals/dev.global.h"

BrowseNavigator::BrowseNavigator()
    : Screen(QStringLiteral("BrowseTabView.qml"))
    , m_navigator(&BrowseNavigator::build)
{
    m_navigator.push(browseRoute, build(browseRoute, {}));
}

std::unique_ptr<Screen> BrowseNavigator::build(const QString &route, const QVariant &arguments)
{
    if (route == tagRoute && arguments.canConvert<Tag>())
        return std::make_unique<TagScreen>(arguments.value<Tag>());
    if (route != browseRoute)
        d(QStringLiteral("browse: no screen for route ") + route + QStringLiteral(", showing the browse screen"),
          DebugName::nav);
    return std::make_unique<BrowseScreen>();
}

void BrowseNavigator::onClose()
{
    m_navigator.closeAll();
}

BrowseScreen::BrowseScreen()
    : Screen(QStringLiteral("browse/BrowseScreenView.qml"))
{
}

TagScreen::TagScreen(Tag tag)
    : Screen(QStringLiteral("browse/TagScreenView.qml"))
    , m_tag(std::move(tag))
{
}

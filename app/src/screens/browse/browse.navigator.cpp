#include "browse.navigator.h"

#include "db/tags.db.h"

std::unique_ptr<Screen> BrowseNavigator::build(const QString &route, const QVariant &arguments)
{
    if (route == browseRoute)
        return std::make_unique<BrowseScreen>();
    if (route == tagRoute && arguments.canConvert<Tag>())
        return std::make_unique<BrowseTagScreen>(arguments.value<Tag>().title());
    return nullptr;
}

BrowseScreen::BrowseScreen()
    : Screen(QStringLiteral("browse/BrowseScreenView.qml"))
{
}

BrowseTagScreen::BrowseTagScreen(QString title)
    : Screen(QStringLiteral("browse/BrowseTagScreenView.qml"))
    , m_title(std::move(title))
{
}

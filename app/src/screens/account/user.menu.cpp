#include "user.menu.h"

#include "services/authenticated.service.h"
#include "services/nav.service.h"

void UserMenu::choose(const QString &value)
{
    if (value == QLatin1String("profile"))
        NavService::g().to(QStringLiteral("/accountScreen"));
    else if (value == QLatin1String("settings"))
        NavService::g().to(QStringLiteral("/settingsScreen"));
    else if (value == QLatin1String("logout"))
        AuthenticatedService::g().logout();
}

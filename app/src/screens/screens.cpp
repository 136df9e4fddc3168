#include "screens.h"

#include "root.screen.h"
#include "settings/settings.screen.h"

const QHash<QString, Screens::Builder> &Screens::screens()
{
    static const QHash<QString, Builder> table{
        {QStringLiteral("/rootScreen"), [](const QVariant &) { return std::make_unique<RootScreen>(); }},
        {QStringLiteral("/settingsScreen"), [](const QVariant &) { return std::make_unique<SettingsScreen>(); }},
    };
    return table;
}

std::unique_ptr<Screen> Screens::build(const QString &route, const QVariant &arguments)
{
    const auto it = screens().constFind(route);
    return it == screens().cend() ? nullptr : (*it)(arguments);
}

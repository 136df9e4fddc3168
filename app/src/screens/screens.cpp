#include "screens.h"

#include "account/account.screen.h"
#include "item/item.screen.h"
#include "login/login.code.screen.h"
#include "login/login.screen.h"
#include "practice/practice.screen.h"
#include "root.screen.h"
#include "settings/settings.screen.h"

const QHash<QString, Screens::Builder> &Screens::screens()
{
    static const QHash<QString, Builder> table{
        {QStringLiteral("/rootScreen"), [](const QVariant &) { return std::make_unique<RootScreen>(); }},
        {QStringLiteral("/loginScreen"), [](const QVariant &) { return std::make_unique<LoginScreen>(); }},
        {QStringLiteral("/loginCodeScreen"),
         [](const QVariant &email) {
             const bool isText = email.typeId() == QMetaType::QString;
             return std::make_unique<LoginCodeScreen>(isText ? email.toString() : QString());
         }},
        {QStringLiteral("/settingsScreen"), [](const QVariant &) { return std::make_unique<SettingsScreen>(); }},
        {QStringLiteral("/accountScreen"), [](const QVariant &) { return std::make_unique<AccountScreen>(); }},
        {QStringLiteral("/practiceScreen"),
         [](const QVariant &item) -> std::unique_ptr<Screen> {
             // Anything but an item is the caller's mistake: nothing opens.
             if (!item.canConvert<ItemWithTags>())
                 return nullptr;
             return std::make_unique<PracticeScreen>(item.value<ItemWithTags>());
         }},
        {QStringLiteral("/itemScreen"),
         [](const QVariant &arguments) -> std::unique_ptr<Screen> {
             // The item itself, or a map holding it as "itemWithTags".
             QVariant item = arguments;
             if (arguments.typeId() == QMetaType::QVariantMap)
                 item = arguments.toMap().value(QStringLiteral("itemWithTags"));
             if (!item.canConvert<ItemWithTags>())
                 return nullptr;
             return std::make_unique<ItemScreen>(item.value<ItemWithTags>());
         }},
    };
    return table;
}

std::unique_ptr<Screen> Screens::build(const QString &route, const QVariant &arguments)
{
    const auto it = screens().constFind(route);
    return it == screens().cend() ? nullptr : (*it)(arguments);
}

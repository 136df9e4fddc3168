/*
 * Maps a route name and its QVariant arguments to a new screen. build looks the name up in one
 * table made on first use and runs the builder found there. Builders judge their arguments
 * themselves: some ignore them, some fall back to a default, and the item and practice screens
 * give null when no item comes. A caller must therefore be ready for null even for a known route.
 */
#include "screens.h"

#include "account/account.screen.h"
#include "account/export.screen.h"
#include "item/item.edit.screen.h"
#include "import/import.screen.h"
#include "item/item.screen.h"
#include "login/login.code.screen.h"
#include "login/login.screen.h"
#include "practice/practice.screen.h"
#include "root.screen.h"
#include "settings/settings.screen.h"

namespace {

// "/itemEdit": a map whose "id" is an integer (else 0, a new item) and whose
// "tag", when it is a tag, is chosen from the start.
std::unique_ptr<Screen> itemEdit(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return std::make_unique<ItemEditScreen>(0);
    const QVariantMap map = arguments.toMap();
    const QVariant id = map.value(QStringLiteral("id"));
    // The type is tested rather than the value: the text "12" or a double 12.0 is not integral and
    // gives 0, though toLongLong could convert both. A missing "id" is an invalid QVariant and
    // ends the same way.
    const bool integral = id.typeId() == QMetaType::Int || id.typeId() == QMetaType::LongLong
                          || id.typeId() == QMetaType::UInt || id.typeId() == QMetaType::ULongLong;
    const QVariant tag = map.value(QStringLiteral("tag"));
    std::optional<Tag> preselected;
    // Compares exact types, so nothing that merely converts to a Tag is taken.
    if (tag.metaType() == QMetaType::fromType<Tag>())
        preselected = tag.value<Tag>();
    return std::make_unique<ItemEditScreen>(integral ? id.toLongLong() : 0, preselected);
}

} // namespace

const QHash<QString, Screens::Builder> &Screens::screens()
{
    // The two builders that can return nullptr name their return type, because a lambda with
    // differing return types cannot have it deduced.
    static const QHash<QString, Builder> table{
        {QStringLiteral("/rootScreen"), [](const QVariant &) { return std::make_unique<RootScreen>(); }},
        {QStringLiteral("/loginScreen"), [](const QVariant &) { return std::make_unique<LoginScreen>(); }},
        {QStringLiteral("/loginCodeScreen"),
         [](const QVariant &email) {
             // Any argument but a QString opens the screen with an empty text instead of refusing.
             const bool isText = email.typeId() == QMetaType::QString;
             return std::make_unique<LoginCodeScreen>(isText ? email.toString() : QString());
         }},
        {QStringLiteral("/settingsScreen"), [](const QVariant &) { return std::make_unique<SettingsScreen>(); }},
        {QStringLiteral("/accountScreen"), [](const QVariant &) { return std::make_unique<AccountScreen>(); }},
        {QStringLiteral("/exportScreen"), [](const QVariant &) { return std::make_unique<ExportScreen>(); }},
        {QStringLiteral("/importScreen"), [](const QVariant &) { return std::make_unique<ImportScreen>(); }},
        {QStringLiteral("/practiceScreen"),
         [](const QVariant &item) -> std::unique_ptr<Screen> {
             // Anything but an item is the caller's mistake: nothing opens.
             if (!item.canConvert<ItemWithTags>())
                 return nullptr;
             return std::make_unique<PracticeScreen>(item.value<ItemWithTags>());
         }},
        {QStringLiteral("/itemEdit"), &itemEdit},
        {QStringLiteral("/itemScreen"),
         [](const QVariant &arguments) -> std::unique_ptr<Screen> {
             // The item itself, or a map holding it as "itemWithTags".
             QVariant item = arguments;
             if (arguments.typeId() == QMetaType::QVariantMap)
                 item = arguments.toMap().value(QStringLiteral("itemWithTags"));
             // A map lacking the key leaves an invalid QVariant, which fails this test too.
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

#include "scripture.helper.h"

#include "globals/dev.global.h"
#include "http/http.scripture.h"
#include "helpers/for.each.at.most.h"

#include <algorithm>

namespace {

// Concurrent requests per host that the network layer sends at once.
constexpr int fetchWidth = 6;

QCoro::Task<> resolveInPlace(ItemWithTags &itemWithTags)
{
    itemWithTags = co_await ScriptureHelper::resolveContent(itemWithTags);
}

} // namespace

bool ScriptureHelper::isScripture(const ItemWithTags &itemWithTags)
{
    return itemWithTags.item.content().size() <= 10
           && std::any_of(itemWithTags.tags.cbegin(), itemWithTags.tags.cend(), isBibleTag);
}

QCoro::Task<ItemWithTags> ScriptureHelper::resolveContent(ItemWithTags itemWithTags)
{
    if (!ScriptureHelper::isScripture(itemWithTags))
        co_return itemWithTags;
    // This reference stays valid across the awaits because the parameter was taken by value and
    // lives in the coroutine's frame.
    const Item &item = itemWithTags.item;
    std::optional<ScriptureReference> scripture = co_await HttpScripture::get(item.content(), item.title());
    std::optional<QString> copyright = co_await HttpScripture::getCopyright(item.content());
    co_return ItemWithTags{item, itemWithTags.tags, std::move(scripture), std::move(copyright)};
}

QCoro::Task<QList<ItemWithTags>> ScriptureHelper::resolveAll(QList<ItemWithTags> items)
{
    const HttpScripture::Cached cached = co_await HttpScripture::cached();
    QList<qsizetype> missing;
    for (qsizetype i = 0; i < items.size(); ++i) {
        ItemWithTags &it = items[i];
        if (!ScriptureHelper::isScripture(it))
            continue;
        const auto passage = cached.passages.constFind(HttpScripture::Cached::key(it.item.content(), it.item.title()));
        const auto notice = cached.notices.constFind(it.item.content());
        // Both parts must be cached. If either is absent, the item goes through resolveContent,
        // which asks for both.
        if (passage == cached.passages.cend() || notice == cached.notices.cend()) {
            missing.append(i);
            continue;
        }
        it.scripture = *passage;
        it.copyright = *notice;
    }
    d(QStringLiteral("%1 passages from the local store, %2 to fetch")
          .arg(std::count_if(items.cbegin(), items.cend(), &ScriptureHelper::isScripture) - missing.size())
          .arg(missing.size()));
    // Each task writes to its own element, so order is kept whichever finishes first. The list
    // must not be resized while tasks hold references into it.
    co_await forEachAtMost(missing.size(), fetchWidth,
                           [&](qsizetype n) { return resolveInPlace(items[missing[n]]); });
    co_return items;
}

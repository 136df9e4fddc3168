#include "scripture.helper.h"

#include "http/http.scripture.h"

#include <algorithm>

QCoro::Task<ItemWithTags> ScriptureHelper::resolveContent(ItemWithTags itemWithTags)
{
    const Item &item = itemWithTags.item;
    const bool isScripture = item.content().size() <= 10 && std::any_of(itemWithTags.tags.cbegin(),
                                                                         itemWithTags.tags.cend(), isBibleTag);
    if (!isScripture)
        co_return itemWithTags;
    std::optional<ScriptureReference> scripture = co_await HttpScripture::get(item.content(), item.title());
    std::optional<QString> copyright = co_await HttpScripture::getCopyright(item.content());
    co_return ItemWithTags{item, itemWithTags.tags, std::move(scripture), std::move(copyright)};
}

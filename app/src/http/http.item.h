#pragma once

#include "item.with.tags.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

// Items of the shared library.
class HttpItem
{
public:
    // The created item as the server stored it; none when the request failed.
    // A refusal throws RequestRefused with the server's reason, a 2xx body
    // that is not an item JsonTypeError; the same for update and copy.
    static QCoro::Task<std::optional<ItemWithTags>> create(ItemWithTags itemWithTags);
    // Creates up to maxCreateMany items in one transaction ("item/CreateMany"):
    // a passage the library holds in that version is the library's item. All
    // are put on the user's list. The stored items in the order sent; none
    // when the request failed. A refusal ("item 3: ...") throws
    // RequestRefused and stores nothing; an answer that is not a list of as
    // many items throws JsonTypeError.
    static QCoro::Task<std::optional<QList<ItemWithTags>>> createMany(QList<ItemWithTags> items);
    static constexpr qsizetype maxCreateMany = 500;
    // The stored item; none when the server did not store it, which the
    // caller reports. A 2xx body that is not an item throws JsonTypeError.
    static QCoro::Task<std::optional<ItemWithTags>> update(ItemWithTags itemWithTags);
    // Another's item, edited: the server makes the user's own copy and moves
    // their practice entry to it. The copy; none when nothing was stored.
    static QCoro::Task<std::optional<ItemWithTags>> copy(ItemWithTags itemWithTags);
    // The tag's items as JSON objects, left for the caller to read; none when
    // the server did not answer 2xx with a readable list.
    static QCoro::Task<std::optional<QList<QJsonObject>>> getItemsWithTagsJsonByTagId(qint64 tagId);
};

#pragma once

#include "http/item.with.tags.h"

#include <QCoroTask>

// Attaches the passage and copyright notice to scripture items.
class ScriptureHelper
{
public:
    // A "Bible" tag and a content of at most 10 characters (the version code).
    static bool isScripture(const ItemWithTags &itemWithTags);
    // A scripture item (a "Bible" tag and a content of at most 10 characters,
    // the version code) comes back with `scripture` and `copyright` filled
    // where they could be fetched; any other item comes back unchanged.
    static QCoro::Task<ItemWithTags> resolveContent(ItemWithTags itemWithTags);
    // The same for a whole list, in order: passages already cached come from
    // one look-up, the others are fetched a few at a time.
    static QCoro::Task<QList<ItemWithTags>> resolveAll(QList<ItemWithTags> items);
};

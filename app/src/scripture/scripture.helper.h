#pragma once

#include "http/item.with.tags.h"

#include <QCoroTask>

// Attaches the passage and copyright notice to scripture items.
class ScriptureHelper
{
public:
    // A scripture item (a "Bible" tag and a content of at most 10 characters,
    // the version code) comes back with `scripture` and `copyright` filled
    // where they could be fetched; any other item comes back unchanged.
    static QCoro::Task<ItemWithTags> resolveContent(ItemWithTags itemWithTags);
};

#pragma once

#include "http/item.with.tags.h"

#include <QCoroTask>

class PracticeItemsModel;

// The actions of a practice list row's menu, in menu order.
enum class RowAction { remove, edit };

class ActionHandler
{
public:
    // "Edit Practice Item" opens the editor; "Remove from Practice" takes the
    // item off the practice list (the change committed to the outbox), drops
    // its row from `list` and deletes the local rows (no confirmation).
    static QCoro::Task<> handle(RowAction action, ItemWithTags itemWithTags, PracticeItemsModel &list);
};

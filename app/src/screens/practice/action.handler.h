#pragma once

#include "http/item.with.tags.h"

#include <QCoroTask>

class PracticeItemsModel;

// The actions of a practice list row's menu, in menu order.
enum class RowAction { remove, edit };

class ActionHandler
{
public:
    // "Edit Practice Item" opens the editor; "Remove from Practice" deletes
    // the local rows, drops the row from `list`, then leaves the practice
    // list (no confirmation).
    static QCoro::Task<> handle(RowAction action, int index, ItemWithTags itemWithTags, PracticeItemsModel &list);
};

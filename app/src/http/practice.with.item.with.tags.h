#pragma once

#include "db/practice.list.dao.h"
#include "db/practices.db.h"
#include "item.with.tags.h"

// One entry of the practice list: the schedule and its item.
struct PracticeWithItemWithTags
{
    Practice practice;
    ItemWithTags itemWithTags;

    // JSON text: "practice" (the row's camelCase form) and "itemWithTags".
    QString toJson() const;
    // Both members are required objects; throws JsonTypeError.
    static PracticeWithItemWithTags fromJson(const QJsonObject &json);

    // The cache's rows; an entry read back from them has no passage resolved yet.
    PracticeListRow row() const;
    static PracticeWithItemWithTags fromRow(const PracticeListRow &row);

    // The item with its tags, then the practice row, in one transaction.
    QCoro::Task<> saveToDatabase() const;

    friend bool operator==(const PracticeWithItemWithTags &, const PracticeWithItemWithTags &) = default;
};

#pragma once

#include "db/items.db.h"
#include "db/tags.db.h"
#include "scripture.reference.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

// An item with its tags and, once resolved, its passage and copyright notice.
struct ItemWithTags
{
    Item item;
    QList<Tag> tags;
    std::optional<ScriptureReference> scripture;
    std::optional<QString> copyright;

    // The text to show and practise: the passage's verses once resolved.
    QString content() const { return scripture ? scripture->content() : item.content(); }
    QString toString() const;
    // The server's form, as JSON text: "Item" and "Tags" with their members in
    // PascalCase and in order; passage and notice stay local.
    QString toJson() const;
    // Reads "item" (or the whole object) and "tags"; throws JsonTypeError.
    static ItemWithTags fromJson(const QJsonObject &json);

    // The item, each tag, then the item's tag links, in one transaction.
    QCoro::Task<> saveToDatabase() const;

    friend bool operator==(const ItemWithTags &, const ItemWithTags &) = default;
};

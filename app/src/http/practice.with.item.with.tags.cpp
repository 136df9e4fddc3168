/*
 * Moves a practice-list entry between its three forms: the struct, the server's JSON and the
 * cache's row. Reading and writing JSON use the same two member names, and saving goes through
 * row().
 */
#include "practice.with.item.with.tags.h"

#include "db/database.h"
#include "db/practice.list.dao.h"
#include "json.text.h"
#include "row.json.h"

namespace {

// An absent member reads as undefined, which is no object either, so absent, null and wrongly
// typed members all throw here.
QJsonObject requiredObject(const QJsonObject &json, const QString &name)
{
    const QJsonValue value = json.value(name);
    if (!value.isObject())
        throw JsonTypeError(QStringLiteral("Member \"%1\" must be an object").arg(name));
    return value.toObject();
}

} // namespace

QString PracticeWithItemWithTags::toJson() const
{
    return JsonObjectText()
        .raw(QStringLiteral("practice"), practice.toJson())
        .raw(QStringLiteral("itemWithTags"), itemWithTags.toJson())
        .toString();
}

PracticeWithItemWithTags PracticeWithItemWithTags::fromJson(const QJsonObject &json)
{
    return PracticeWithItemWithTags{Practices::fromJson(requiredObject(json, QStringLiteral("practice"))),
                                    ItemWithTags::fromJson(requiredObject(json, QStringLiteral("itemWithTags")))};
}

PracticeListRow PracticeWithItemWithTags::row() const
{
    return {itemWithTags.item, itemWithTags.tags, practice};
}

// row() keeps only the item, its tags and the practice; the remaining members start empty here, so
// a trip through the cache drops them.
PracticeWithItemWithTags PracticeWithItemWithTags::fromRow(const PracticeListRow &row)
{
    return {row.practice, ItemWithTags{row.item, row.tags, {}, {}}};
}

QCoro::Task<> PracticeWithItemWithTags::saveToDatabase() const
{
    return db().practiceListDao().store({row()});
}

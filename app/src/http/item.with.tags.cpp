#include "item.with.tags.h"

#include "db/database.h"
#include "db/items.dao.h"
#include "db/itemtags.dao.h"
#include "db/row.json.h"
#include "db/tags.dao.h"

#include <QJsonArray>

namespace {

QJsonObject _itemToCSharpJson(const Item &item)
{
    return QJsonObject{{QStringLiteral("Id"), item.id()},
                       {QStringLiteral("Title"), item.title()},
                       {QStringLiteral("Content"), item.content()},
                       {QStringLiteral("LastChange"), item.lastChange()},
                       {QStringLiteral("ChangedBy"), item.changedBy()},
                       {QStringLiteral("CreatedBy"), 0}};
}

QJsonObject _tagToCSharpJson(const Tag &tag)
{
    return QJsonObject{{QStringLiteral("Id"), tag.id()},
                       {QStringLiteral("Title"), tag.title()},
                       {QStringLiteral("LastChange"), tag.lastChange()},
                       {QStringLiteral("ChangedBy"), tag.changedBy()},
                       {QStringLiteral("Count"), tag.count()},
                       {QStringLiteral("CreatedBy"), 0}};
}

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

QString ItemWithTags::toString() const
{
    QStringList tagTexts;
    for (const Tag &tag : tags)
        tagTexts.append(tag.toString());
    return QStringLiteral("ItemWithTags(item: %1, tags: [%2])").arg(item.toString(), tagTexts.join(QStringLiteral(", ")));
}

QJsonObject ItemWithTags::toJson() const
{
    QJsonArray tagMaps;
    for (const Tag &tag : tags)
        tagMaps.append(_tagToCSharpJson(tag));
    return QJsonObject{{QStringLiteral("Item"), _itemToCSharpJson(item)}, {QStringLiteral("Tags"), tagMaps}};
}

ItemWithTags ItemWithTags::fromJson(const QJsonObject &json)
{
    const QJsonValue itemValue = json.value(QStringLiteral("item"));
    if (!isAbsent(itemValue) && !itemValue.isObject())
        throw JsonTypeError(QStringLiteral("Member \"item\" must be an object"));
    ItemWithTags result{Items::fromJson(isAbsent(itemValue) ? json : itemValue.toObject()), {}, {}, {}};

    const QJsonValue tagsValue = json.value(QStringLiteral("tags"));
    if (isAbsent(tagsValue))
        return result;
    if (!tagsValue.isArray())
        throw JsonTypeError(QStringLiteral("Member \"tags\" must be an array"));
    for (const QJsonValue &tag : tagsValue.toArray()) {
        if (!tag.isObject())
            throw JsonTypeError(QStringLiteral("Each of \"tags\" must be an object"));
        result.tags.append(Tags::fromJson(tag.toObject()));
    }
    return result;
}

QCoro::Task<> ItemWithTags::saveToDatabase() const
{
    const ItemWithTags self = *this; // the caller's record may go before the steps finish
    co_await db().itemsDao().create(self.item);
    for (const Tag &tag : self.tags)
        co_await db().tagsDao().createIfNotExists(tag);
    co_await db().itemTagsDao().replaceAllForItem(self.item.id(), self.tags);
}

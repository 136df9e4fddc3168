/*
 * Converts an item and its tags to and from the server's JSON and saves them locally. Writing
 * builds the text member by member, while reading takes a parsed object and accepts an item either
 * wrapped or bare. The passage and the notice take no part in any of this: they are not written,
 * read or saved here.
 */
#include "item.with.tags.h"

#include "db/database.h"
#include "db/practice.list.dao.h"
#include "json.member.h"
#include "json.text.h"
#include "row.json.h"

#include <QJsonArray>

namespace {

QString _itemToCSharpJson(const Item &item)
{
    // Members appear in the order of these calls. A QJsonObject would not keep it, as it sorts its
    // members by name.
    return JsonObjectText()
        .integer(QStringLiteral("Id"), item.id())
        .text(QStringLiteral("Title"), item.title())
        .text(QStringLiteral("Content"), item.content())
        .text(QStringLiteral("LastChange"), item.lastChange())
        .integer(QStringLiteral("ChangedBy"), item.changedBy())
        .integer(QStringLiteral("CreatedBy"), item.createdBy())
        .toString();
}

QString _tagToCSharpJson(const Tag &tag)
{
    // CreatedBy is a fixed 0 and is not read from the tag.
    return JsonObjectText()
        .integer(QStringLiteral("Id"), tag.id())
        .text(QStringLiteral("Title"), tag.title())
        .text(QStringLiteral("LastChange"), tag.lastChange())
        .integer(QStringLiteral("ChangedBy"), tag.changedBy())
        .integer(QStringLiteral("Count"), tag.count())
        .integer(QStringLiteral("CreatedBy"), 0)
        .toString();
}

// Treats a missing member and an explicit null alike.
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

QString ItemWithTags::toJson() const
{
    QStringList tagMaps;
    for (const Tag &tag : tags)
        tagMaps.append(_tagToCSharpJson(tag));
    // Both parts are finished JSON text by now, so they go in raw and not as strings.
    return JsonObjectText()
        .raw(QStringLiteral("Item"), _itemToCSharpJson(item))
        .raw(QStringLiteral("Tags"), jsonArray(tagMaps))
        .toString();
}

ItemWithTags ItemWithTags::fromJson(const QJsonObject &json)
{
    const QJsonValue itemValue = jsonMember(json, QStringLiteral("item"));
    if (!isAbsent(itemValue) && !itemValue.isObject())
        throw JsonTypeError(QStringLiteral("Member \"item\" must be an object"));
    // {"id":5} and {"item":{"id":5}} give the same item, since without "item" the whole object is
    // read as one. Passage and notice start empty.
    ItemWithTags result{Items::fromJson(isAbsent(itemValue) ? json : itemValue.toObject()), {}, {}, {}};

    const QJsonValue tagsValue = jsonMember(json, QStringLiteral("tags"));
    if (isAbsent(tagsValue))
        return result;
    if (!tagsValue.isArray())
        throw JsonTypeError(QStringLiteral("Member \"tags\" must be an array"));
    for (const QJsonValue &tag : tagsValue.toArray()) {
        // One bad element fails the whole read, so the caller does not get a shortened tag list.
        if (!tag.isObject())
            throw JsonTypeError(QStringLiteral("Each of \"tags\" must be an object"));
        result.tags.append(Tags::fromJson(tag.toObject()));
    }
    return result;
}

QCoro::Task<> ItemWithTags::saveToDatabase() const
{
    // Captures copies, because the task may still be running when this object is gone.
    return db().run([item = item, tags = tags](SqlConnection &connection) {
        // One transaction, so a failure partway does not leave an item stored without its tags or
        // links.
        connection.transaction([&] { PracticeListDao::storeItem(connection, item, tags); });
    });
}

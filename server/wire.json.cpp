#include "wire.json.h"

namespace WireJson {

QJsonObject toJson(const Tag &tag)
{
    return {
        {QStringLiteral("id"), tag.id},
        {QStringLiteral("title"), tag.title},
        {QStringLiteral("lastChange"), tag.lastChange},
        {QStringLiteral("changedBy"), tag.changedBy},
        {QStringLiteral("count"), tag.count},
    };
}

QJsonObject toJson(const Item &item)
{
    return {
        {QStringLiteral("id"), item.id},
        {QStringLiteral("title"), item.title},
        {QStringLiteral("content"), item.content},
        {QStringLiteral("lastChange"), item.lastChange},
        {QStringLiteral("changedBy"), item.changedBy},
        {QStringLiteral("createdBy"), item.createdBy},
    };
}

QJsonObject toJson(const ItemWithTags &itemWithTags)
{
    return {
        {QStringLiteral("item"), toJson(itemWithTags.item)},
        {QStringLiteral("tags"), toJsonArray(itemWithTags.tags)},
    };
}

QJsonObject toJson(const Practice &practice)
{
    return {
        {QStringLiteral("userId"), practice.userId},
        {QStringLiteral("itemId"), practice.itemId},
        {QStringLiteral("grade"), practice.grade},
        {QStringLiteral("interval"), practice.interval},
        {QStringLiteral("repetition"), practice.repetition},
        {QStringLiteral("ease"), practice.ease},
        {QStringLiteral("lastChange"), practice.lastChange},
    };
}

QJsonObject toJson(const PracticeWithItem &entry)
{
    return {
        {QStringLiteral("practice"), toJson(entry.practice)},
        {QStringLiteral("itemWithTags"), toJson(entry.itemWithTags)},
    };
}

QJsonObject toJson(const User &user)
{
    return {
        {QStringLiteral("id"), user.id},
        {QStringLiteral("name"), user.name},
        {QStringLiteral("email"), user.email},
    };
}

} // namespace WireJson

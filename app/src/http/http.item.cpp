/*
 * Sends items to the server as JSON and reads back what it stored. Each call goes through
 * HttpHelper and has three kinds of outcome: the decoded answer, nullopt when no data came, or an
 * exception. The calls that write raise RequestRefused when the server gave a reason, and
 * unreadable answers raise decoding errors.
 */
#include "http.item.h"

#include "globals/dev.global.h"
#include "http.helper.h"
#include "json.decode.h"
#include "json.text.h"
#include "row.json.h"
#include "request.refused.h"

namespace {

// Hands each element on unchanged, for a list whose raw objects are wanted.
QJsonObject objectItself(const QJsonObject &object)
{
    return object;
}

// The stored item, none when the request failed; a refusal is thrown with
// the server's reason.
std::optional<ItemWithTags> storedItem(const HttpResult &result)
{
    // Tested before the data: a refused result has none either, and its reason would be lost in a
    // plain nullopt.
    if (result.refusal)
        throw RequestRefused(*result.refusal);
    if (!result.data)
        return std::nullopt;
    return ItemWithTags::fromJson(decodeJsonObject(*result.data));
}

} // namespace

QCoro::Task<std::optional<ItemWithTags>> HttpItem::create(ItemWithTags itemWithTags)
{
    const HttpResult result = co_await HttpHelper().post(QStringLiteral("item/Create"), itemWithTags.toJson());
    co_return storedItem(result);
}

QCoro::Task<std::optional<QList<ItemWithTags>>> HttpItem::createMany(QList<ItemWithTags> items)
{
    QStringList bodies;
    bodies.reserve(items.size());
    for (const ItemWithTags &item : std::as_const(items))
        bodies.append(item.toJson());
    const HttpResult result = co_await HttpHelper().post(QStringLiteral("item/CreateMany"), jsonArray(bodies));
    if (result.refusal)
        throw RequestRefused(*result.refusal);
    if (!result.data)
        co_return std::nullopt;
    QList<ItemWithTags> stored;
    for (const QJsonValue &element : decodeJsonArray(*result.data))
        stored.append(ItemWithTags::fromJson(objectElement(element)));
    // A partial answer is not passed on: with 3 items sent and 2 back the caller gets the
    // exception, not a shorter list.
    if (stored.size() != items.size())
        throw JsonTypeError(QStringLiteral("%1 items sent, %2 came back").arg(items.size()).arg(stored.size()));
    co_return stored;
}

QCoro::Task<std::optional<ItemWithTags>> HttpItem::update(ItemWithTags itemWithTags)
{
    const QString json = itemWithTags.toJson();
    d(QStringLiteral("Updating item with JSON: ") + json, DebugName::http);
    const HttpResult result = co_await HttpHelper().put(QStringLiteral("item/Update"), json);
    // A refusal is logged here too, as it carries no data; storedItem() then throws it.
    if (!result.data)
        d(QStringLiteral("Error updating item on the server"), DebugName::http);
    co_return storedItem(result);
}

QCoro::Task<std::optional<ItemWithTags>> HttpItem::copy(ItemWithTags itemWithTags)
{
    const HttpResult result = co_await HttpHelper().post(QStringLiteral("item/Copy"), itemWithTags.toJson());
    co_return storedItem(result);
}

QCoro::Task<std::optional<QList<QJsonObject>>> HttpItem::getItemsWithTagsJsonByTagId(qint64 tagId)
{
    const QString path = QStringLiteral("item") + QStringLiteral("/getByTag/") + QString::number(tagId);
    const HttpResult result = co_await HttpHelper().get(path);
    // A refusal is not thrown here: it gives nullopt like other failures.
    if (!result.data)
        co_return std::nullopt;
    co_return readJsonList(path, *result.data, &objectItself);
}

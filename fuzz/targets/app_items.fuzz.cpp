// An item with its tags as "item/Create" and "item/Update" answer it, and a
// list of them as "item/getByTag" does; what is read is written back the way
// the application sends it.
#include "app.log.h"
#include "fuzz.support.h"
#include "item.with.tags.h"
#include "json.decode.h"

#include "row.json.h"

namespace {

QJsonObject itself(const QJsonObject &object)
{
    return object;
}

// The form the application sends ({"Item": {...}, "Tags": [...]}) read back.
ItemWithTags sentForm(const QString &json)
{
    const QJsonObject sent = decodeJsonObject(json);
    ItemWithTags item{Items::fromJson(sent.value(QStringLiteral("Item")).toObject()), {}, {}, {}};
    for (const QJsonValue &tag : sent.value(QStringLiteral("Tags")).toArray())
        item.tags.append(Tags::fromJson(tag.toObject()));
    return item;
}

void read(const QJsonObject &object)
{
    ItemWithTags item;
    try {
        item = ItemWithTags::fromJson(object);
    } catch (const JsonTypeError &) {
        return;
    }
    (void)item.toString();
    // What was read is sent back unchanged.
    fuzz::require(sentForm(item.toJson()) == item);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietAppLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = fuzz::text(data, size);
    try {
        read(decodeJsonObject(body));
    } catch (const JsonTypeError &) {
    }
    for (const QJsonObject &record : readJsonList(QStringLiteral("item/getByTag/1"), body, &itself).value_or(QList<QJsonObject>()))
        read(record);
    return 0;
}

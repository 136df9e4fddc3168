// An item with its tags as "item/Create" and "item/Update" answer it, and a
// list of them as "item/getByTag" does; what is read is written back the way
// the application sends it.
#include "app.log.h"
#include "fuzz.support.h"
#include "item.with.tags.h"
#include "json.decode.h"

#include "db/row.json.h"

namespace {

QJsonObject itself(const QJsonObject &object)
{
    return object;
}

void read(const QJsonObject &object)
{
    try {
        const ItemWithTags item = ItemWithTags::fromJson(object);
        (void)item.toJson();
        (void)item.toString();
    } catch (const JsonTypeError &) {
    }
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
    for (const QJsonObject &record : readJsonList(QStringLiteral("item/getByTag/1"), body, &itself))
        read(record);
    return 0;
}

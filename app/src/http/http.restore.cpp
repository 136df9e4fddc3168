/*
 * Posts the export file, then checks the answer while building the counts and the id map: one
 * malformed pair throws, so the caller does not get a partial map.
 */
#include "http.restore.h"

#include "http.helper.h"
#include "json.decode.h"
#include "request.refused.h"
#include "row.json.h"

QCoro::Task<std::optional<HttpRestore::Restored>> HttpRestore::restore(QByteArray exportFile)
{
    const HttpResult result = co_await HttpHelper().post(QStringLiteral("user/import"), QString::fromUtf8(exportFile));
    // Tested before data, since a refusal has no data either and would end as none, losing its
    // reason.
    if (result.refusal)
        throw RequestRefused(*result.refusal);
    if (!result.data)
        co_return std::nullopt;
    const QJsonObject answer = decodeJsonObject(*result.data);
    Restored restored{rowjson::integer(answer, QStringLiteral("items")), rowjson::integer(answer, QStringLiteral("events")), {}};
    const QJsonValue ids = answer.value(QStringLiteral("itemIds"));
    if (!ids.isObject())
        throw JsonTypeError(QStringLiteral("Member \"itemIds\" must be an object"));
    const QJsonObject map = ids.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        bool whole = false;
        // JSON keys are strings, so "17": 42 is stored as 17 to 42, while a key such as "17a"
        // leaves whole false and throws.
        const qint64 from = it.key().toLongLong(&whole);
        if (!whole || !it.value().isDouble())
            throw JsonTypeError(QStringLiteral("\"itemIds\" must map item ids to item ids"));
        restored.itemIds.insert(from, it.value().toInteger());
    }
    co_return restored;
}

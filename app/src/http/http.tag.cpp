/*
 * Fetches the tag list and decodes its elements with Tags::fromJson, giving none when the request
 * brought no data.
 */
#include "http.tag.h"

#include "http.helper.h"
#include "json.decode.h"

QCoro::Task<std::optional<QList<Tag>>> HttpTag::get()
{
    const QString path = QStringLiteral("tag/get");
    const HttpResult result = co_await HttpHelper().get(path);
    if (!result.data)
        co_return std::nullopt;
    co_return readJsonList(path, *result.data, &Tags::fromJson);
}

// A request body offered to every route's reader: sign-in ("email",
// "token"), "item/Create" and "item/Update", "practice/Create" (a bare
// number) and "practice/Update". Anything but HttpError escaping a reader
// would be answered 500.
#include "fuzz.support.h"
#include "http.error.h"
#include "item.draft.h"
#include "json.request.h"
#include "practice.update.h"

namespace {

template<typename Read>
void refusedAs400(Read read)
{
    try {
        read();
    } catch (const HttpError &error) {
        if (error.status() != HttpError::Status::BadRequest)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    refusedAs400([&] {
        const QJsonObject object = JsonRequest::parseObject(body);
        refusedAs400([&] { (void)JsonRequest::requireString(object, QStringLiteral("email")); });
        refusedAs400([&] { (void)JsonRequest::requireString(object, QStringLiteral("token")); });
        refusedAs400([&] { (void)ItemDraft::fromJson(object); });
        refusedAs400([&] { (void)PracticeUpdate::fromJson(object); });
    });
    refusedAs400([&] { (void)JsonRequest::toInteger(JsonRequest::parseValue(body), QStringLiteral("the body")); });
    return 0;
}

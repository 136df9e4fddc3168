// A request body offered to every route's reader: sign-in ("email",
// "token"), "item/Create" and "item/Update", "practice/Create" (a bare
// number) and "practice/Update". Anything but HttpError escaping a reader
// would be answered 500.
#include "fuzz.support.h"
#include "http.error.h"
#include "item.draft.h"
#include "json.request.h"
#include "practice.update.h"

#include <cmath>

namespace {

template<typename Read>
void refusedAs400(Read read)
{
    try {
        read();
    } catch (const HttpError &error) {
        fuzz::require(error.status() == HttpError::Status::BadRequest);
    }
}

bool isTitle(const QString &title)
{
    return !title.isEmpty() && title.size() <= ItemDraft::maxTitleLength;
}

// What the readers promise the stores of what they accept.
void checkDraft(const ItemDraft &draft)
{
    fuzz::require(isTitle(draft.title) && !draft.content.isEmpty());
    for (const ItemDraft::TagRef &tag : draft.tags)
        fuzz::require(tag.id > 0 || isTitle(tag.title));
}

void checkUpdate(const PracticeUpdate &update)
{
    const Schedule &schedule = update.schedule;
    fuzz::require(schedule.grade >= 0 && schedule.grade <= PracticeUpdate::maxGrade && schedule.interval >= 0
                  && schedule.repetition >= 0 && std::isfinite(schedule.ease)
                  && schedule.ease >= PracticeUpdate::minimumEase);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    refusedAs400([&] {
        const QJsonObject object = JsonRequest::parseObject(body);
        refusedAs400([&] { (void)JsonRequest::requireString(object, QStringLiteral("email")); });
        refusedAs400([&] { (void)JsonRequest::requireString(object, QStringLiteral("token")); });
        refusedAs400([&] { checkDraft(ItemDraft::fromJson(object)); });
        refusedAs400([&] { checkUpdate(PracticeUpdate::fromJson(object)); });
    });
    refusedAs400([&] { (void)JsonRequest::toInteger(JsonRequest::parseValue(body), QStringLiteral("the body")); });
    return 0;
}

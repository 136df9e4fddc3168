// A request body offered to every route's reader: sign-in ("email",
// "token"), "item/Create" and "item/Update", "practice/Create" (a bare
// number), "practice/Update" and the schedule of "user/settings". Anything
// but HttpError (ScheduleChoiceError, which the settings store turns into
// one) escaping a reader would be answered 500.
#include "fsrs.h"
#include "fuzz.support.h"
#include "http.error.h"
#include "item.draft.h"
#include "json.request.h"
#include "practice.update.h"
#include "schedule.choice.h"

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
                  && schedule.ease >= PracticeUpdate::minimumEase && schedule.stability >= 0
                  && schedule.stability <= Fsrs::maxStability
                  && (schedule.difficulty == 0 || (schedule.difficulty >= 1 && schedule.difficulty <= 10)));
}

void checkChoice(const QJsonObject &object)
{
    try {
        const ScheduleChoice choice = ScheduleChoice::fromJson(object, {});
        fuzz::require(choice.targetRecall >= ScheduleChoice::minTargetRecall
                      && choice.targetRecall <= ScheduleChoice::maxTargetRecall);
    } catch (const ScheduleChoiceError &) {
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
        refusedAs400([&] { checkDraft(ItemDraft::fromJson(object)); });
        refusedAs400([&] { checkUpdate(PracticeUpdate::fromJson(object)); });
        checkChoice(object);
    });
    refusedAs400([&] { (void)JsonRequest::toInteger(JsonRequest::parseValue(body), QStringLiteral("the body")); });
    return 0;
}

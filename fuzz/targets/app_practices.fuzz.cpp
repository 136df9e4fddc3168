// The practice list as "practice/Get" answers it; each entry is written back
// the way the application sends a graded practice.
#include "app.log.h"
#include "fuzz.support.h"
#include "json.decode.h"
#include "practice.with.item.with.tags.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietAppLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = fuzz::text(data, size);
    for (const PracticeWithItemWithTags &entry :
         readJsonList(QStringLiteral("practice/Get"), body, &PracticeWithItemWithTags::fromJson).value_or(QList<PracticeWithItemWithTags>())) {
        (void)entry.toJson();
        (void)entry.practice.toString();
        // A graded practice is sent in the row's own form.
        fuzz::require(Practices::fromJson(decodeJsonObject(entry.practice.toJson())) == entry.practice);
    }
    return 0;
}

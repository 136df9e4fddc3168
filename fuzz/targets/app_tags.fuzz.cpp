// The tag list as "tag/get" answers it.
#include "app.log.h"
#include "fuzz.support.h"
#include "json.decode.h"

#include "db/tags.db.h"

// Silences the application log before the first input, so the many malformed bodies do not flood
// the output.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietAppLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = fuzz::text(data, size);
    // A missing value counts as an empty list.
    for (const Tag &tag : readJsonList(QStringLiteral("tag/get"), body, &Tags::fromJson).value_or(QList<Tag>())) {
        // Written out and read back, a tag must equal itself.
        fuzz::require(Tags::fromJson(decodeJsonObject(tag.toJson())) == tag);
        (void)tag.toString();
        (void)qHash(tag);
    }
    return 0;
}

// A passage as "scripture/get" answers it, then kept the way the local cache
// keeps it and read back from there.
#include "app.log.h"
#include "fuzz.support.h"
#include "json.decode.h"

#include "row.json.h"
#include "scripture.reference.h"

#include "db/scriptures.db.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietAppLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const ScriptureReference passage = ScriptureReference::fromJson(decodeJsonObject(fuzz::text(data, size)));
        (void)passage.content();
        fuzz::require(ScriptureReference::fromJson(decodeJsonObject(passage.toJson())) == passage);
        (void)passage.toString();
        (void)qHash(passage);
        const Scripture row = Scripture::fromLists(passage.reference, passage.version, passage.title,
                                                   passage.verseNumbers, passage.verses);
        (void)row.verseNumberList();
        (void)row.verseList();
        (void)row.toJson();
    } catch (const JsonTypeError &) {
    }
    return 0;
}

// The "reference" of "scripture/get", parsed into book, chapters and verses.
#include "fuzz.support.h"
#include "scripture.reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto reference = ScriptureReference::parse(fuzz::text(data, size));
    // What parse promises of what it accepts.
    if (reference
        && (reference->osisBook.isEmpty() || reference->startChapter <= 0 || reference->startVerse <= 0
            || reference->endVerse <= 0 || reference->endChapter < reference->startChapter))
        __builtin_trap();
    return 0;
}

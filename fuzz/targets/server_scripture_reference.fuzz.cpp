// The "reference" of "scripture/get", read into a book and its verse spans.
#include "fuzz.support.h"
#include "passage.reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const PassageReading reading = PassageReading::of(fuzz::text(data, size));
    // What a reading promises: a reason, or spans that lie inside the book
    // and run forwards, whose canonical form reads as the same reference.
    if (reading.reference.has_value() == !reading.problem.isEmpty())
        __builtin_trap();
    if (!reading.reference)
        return 0;
    const BibleBook &book = reading.reference->book();
    for (const VerseSpan &span : reading.reference->spans) {
        if (span.startChapter < 1 || span.endChapter > book.chapterCount || span.startVerse < 1
            || span.endVerse > book.versesPerChapter.at(span.endChapter - 1)
            || std::pair(span.endChapter, span.endVerse) < std::pair(span.startChapter, span.startVerse))
            __builtin_trap();
    }
    const PassageReading again = PassageReading::of(reading.reference->text());
    if (!again.reference || again.reference->spans != reading.reference->spans)
        __builtin_trap();
    return 0;
}

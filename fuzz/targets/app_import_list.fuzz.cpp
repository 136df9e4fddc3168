// A list to import, as a file's bytes: the first byte picks how it is split
// (by the content, as CSV or as TSV), the rest is the file.
#include "fuzz.support.h"
#include "import.rows.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const ImportFormat format = data[0] % 3 == 0 ? ImportFormat::detect
                                : data[0] % 3 == 1 ? ImportFormat::csv
                                                   : ImportFormat::tsv;
    const ImportReading reading = ImportReading::of(fuzz::bytes(data + 1, size - 1), format);
    // Refused whole, or rows: never both, so a refused file adds nothing.
    fuzz::require(reading.refusal.isEmpty() || reading.rows.isEmpty());
    int line = 0;
    for (const ImportRow &row : reading.rows) {
        // Rows keep their file order and each starts on a line of its own.
        fuzz::require(row.line > line);
        line = row.line;
        QSet<QString> tags;
        for (const QString &tag : row.tags) {
            fuzz::require(!tag.isEmpty() && tag.size() <= ImportReading::maxTitleLength);
            fuzz::require(!tags.contains(tag.toLower()));
            tags.insert(tag.toLower());
        }
        if (!row.readable()) {
            fuzz::require(!row.reference && row.title.isEmpty() && row.text.isEmpty());
            continue;
        }
        // What is sent is what the server takes: a title of 1 to 100
        // characters and a text, or a passage and a version code.
        if (row.reference) {
            fuzz::require(row.title.isEmpty() && row.text.isEmpty());
            fuzz::require(row.reference->version.isEmpty() || isVersionCode(row.reference->version));
            const QString title = row.reference->text();
            fuzz::require(!title.isEmpty() && title.size() <= ImportReading::maxTitleLength);
            const PassageReading again = PassageReading::of(title);
            fuzz::require(again.reference && again.reference->spans == row.reference->spans);
        } else {
            fuzz::require(!row.title.trimmed().isEmpty() && row.title.size() <= ImportReading::maxTitleLength);
            fuzz::require(!row.text.trimmed().isEmpty());
        }
    }
    return 0;
}

/*
 * Splits a sequence of item sizes into consecutive batches in one greedy pass and returns how many
 * items each holds; the lengths add up to the number of sizes.
 */
#include "import.batches.h"

QList<qsizetype> importBatchLengths(const QList<qsizetype> &sizes, qsizetype maxItems, qsizetype maxBytes)
{
    QList<qsizetype> lengths;
    qsizetype length = 0;
    qsizetype bytes = 0;
    for (const qsizetype size : sizes) {
        // With maxBytes 100, sizes 40, 70, 30 give lengths 1, 2: 40 + 70 is over the limit, 70 +
        // 30 just fits. The test for length > 0 prevents an empty batch before an oversized item.
        if (length > 0 && (length == maxItems || bytes + size > maxBytes)) {
            lengths.append(length);
            length = 0;
            bytes = 0;
        }
        ++length;
        bytes += size;
    }
    if (length > 0)
        lengths.append(length);
    return lengths;
}

/*
 * Fills a table of edit distances between prefixes row by row, after shortcuts for equal and empty
 * texts.
 */
#include "string.helper.h"

#include <algorithm>
#include <vector>

int levenshtein(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());

    const qsizetype m = a.size(), n = b.size();
    // Two rows of the table are enough: each cell needs only the row above.
    std::vector<int> above(size_t(n + 1)), row(size_t(n + 1));
    for (qsizetype j = 0; j <= n; ++j)
        above[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= m; ++i) {
        row[0] = int(i);
        for (qsizetype j = 1; j <= n; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            // Cheapest of delete, insert and substitute; "ab" to "b" ends at min(2, 3, 1) = 1.
            row[size_t(j)] = std::min({above[size_t(j)] + 1, row[size_t(j - 1)] + 1, above[size_t(j - 1)] + cost});
        }
        std::swap(above, row);
    }
    // The last swap moved the finished row into `above`.
    return above[size_t(n)];
}

#pragma once

#include <QList>

// How many of the items, in order, go into each "item/CreateMany" request:
// at most maxItems, and at most maxBytes of JSON (`sizes`, item by item), so
// no request is refused for its size. An item larger than maxBytes goes
// alone, and the server says why it cannot take it.
QList<qsizetype> importBatchLengths(const QList<qsizetype> &sizes, qsizetype maxItems, qsizetype maxBytes);

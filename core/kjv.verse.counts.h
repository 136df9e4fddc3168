#pragma once

#include <QList>

// Verses per chapter of the 66 books in the King James versification,
// generated from SWORD (tools/versecounts).
const QList<QList<int>> &kjvVerseCounts();

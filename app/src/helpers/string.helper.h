#pragma once

#include <QString>

// Edit distance over UTF-16 code units (insert, delete, substitute: cost 1).
int levenshtein(const QString &a, const QString &b);

#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// One record of a delimited text (CSV, TSV) or one line of a plain list.
struct TextRecord
{
    int line = 0; // where it starts, from 1
    QStringList fields; // as written, quotes taken off
    QString raw; // the record as written
    bool quoted = false; // a field was in double quotes
    QString problem; // the record could not be split

    friend bool operator==(const TextRecord &, const TextRecord &) = default;
};

// Splits text whose lines end in "\n" into records. With a delimiter, fields
// follow RFC 4180: a field in double quotes may hold the delimiter, line
// breaks and doubled quotes. A quote left open ends its record with a problem
// and reading goes on at the next line, so one slip loses one line, not the
// rest of the file. Without a delimiter every line is one field.
QList<TextRecord> textRecords(const QString &text, QChar delimiter = QChar());

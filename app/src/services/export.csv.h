#pragma once

#include "http/practice.with.item.with.tags.h"
#include "schedule.clock.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The practice list as a table for spreadsheets and other study tools:
// RFC 4180 (fields quoted where they must be, CRLF between records), UTF-8,
// a header row, then one row per entry in list order.
namespace ExportCsv {

struct Table
{
    QByteArray text;
    // Passages whose text could not be had: their cells are empty.
    int missingTexts = 0;
};

// One field: quoted when it holds a comma, a quote or a line break, its
// quotes doubled. A text a spreadsheet would run as a formula (it begins
// with =, +, -, @, a tab or a carriage return) begins with ' instead.
QString field(const QString &value);

// Title, reference, version, text (a passage's verses as resolved), tags
// joined with "; ", due date, interval, repetitions, ease and the day last
// practised, the dates as local ISO days.
Table write(const QList<PracticeWithItemWithTags> &list, const ScheduleClock &clock);

} // namespace ExportCsv

/*
 * Splits a text into records, line by line or character by character. Without a delimiter
 * textRecords hands over to lines; with one it scans once, with inQuotes deciding whether
 * delimiters and line breaks split or belong to the field. An empty text gives no records and a
 * final line break adds none, but an empty line in between is a record with one empty field.
 */
#include "text.records.h"

namespace {

qsizetype lineEnd(const QString &text, qsizetype from)
{
    // A last line without a break ends at the text's size, so the callers' end + 1 lands past it
    // and stops their loops.
    const qsizetype end = text.indexOf(u'\n', from);
    return end < 0 ? text.size() : end;
}

QList<TextRecord> lines(const QString &text)
{
    QList<TextRecord> records;
    int line = 1;
    for (qsizetype start = 0; start < text.size(); ++line) {
        const qsizetype end = lineEnd(text, start);
        const QString raw = text.sliced(start, end - start);
        records.append({line, {raw}, raw, false, QString()});
        start = end + 1;
    }
    return records;
}

} // namespace

QList<TextRecord> textRecords(const QString &text, QChar delimiter)
{
    if (delimiter.isNull())
        return lines(text);
    QList<TextRecord> records;
    qsizetype pos = 0;
    int line = 1;
    while (pos < text.size()) {
        const qsizetype start = pos;
        const int startLine = line;
        TextRecord record{startLine, {}, {}, false, {}};
        QString field;
        bool inQuotes = false;
        bool ended = false;
        while (pos < text.size() && !ended) {
            const QChar c = text[pos++];
            if (inQuotes) {
                // The doubled quote has to be tested before the closing one: "a""b" reads as a"b.
                if (c == u'"' && pos < text.size() && text[pos] == u'"') {
                    field += c;
                    ++pos;
                } else if (c == u'"') {
                    inQuotes = false;
                } else {
                    // Breaks inside quotes are counted too, so the next record still gets its true
                    // line number.
                    line += c == u'\n';
                    field += c;
                }
            } else if (c == delimiter) {
                record.fields.append(field);
                field.clear();
            } else if (c == u'\n') {
                ++line;
                ended = true;
            } else if (c == u'"' && field.trimmed().isEmpty()) {
                // Spaces before an opening quote are the writer's, not the field's.
                field.clear();
                inQuotes = true;
                record.quoted = true;
            } else {
                // A quote after other text is an ordinary character: ab"c stays as it is.
                field += c;
            }
        }
        if (inQuotes) {
            // The open quote has swallowed everything to the end of the text, so the fields split
            // so far are dropped, the record becomes its first line alone, and position and line
            // number go back to just after it.
            const qsizetype end = lineEnd(text, start);
            record.fields = {text.sliced(start, end - start)};
            record.raw = record.fields.first();
            record.problem = QStringLiteral("a quoted field is not closed (a \" is missing)");
            records.append(record);
            pos = end + 1;
            line = startLine + 1;
            continue;
        }
        // The last field has no delimiter after it to add it, so "a," gives two fields, the second
        // empty.
        record.fields.append(field);
        record.raw = text.sliced(start, pos - start);
        if (record.raw.endsWith(u'\n'))
            record.raw.chop(1);
        records.append(record);
    }
    return records;
}

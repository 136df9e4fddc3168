/*
 * Reads a list of passages or titled texts into rows, each holding either its content or the
 * reason it cannot be used. ImportReading::of decodes the bytes, settles the delimiter, splits the
 * text into records and looks for a header in the first usable one. Each record then goes by
 * header or by position into Cells, and RowReader applies the same checks to both. A bad row does
 * not stop the others; only a decoding refusal leaves the list without rows.
 */
#include "import.rows.h"

#include "import.text.h"
#include "text.records.h"

#include <algorithm>

namespace {

// The value other keeps a place for an unknown column, so that the positions in the header still
// match the fields of the rows below.
enum class Column { title, text, tags, reference, version, other };

// Case and outer spaces do not count: " Content " names the text column. An unknown label gives
// Column::other rather than an error.
Column columnNamed(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (key == u"title")
        return Column::title;
    if (key == u"text" || key == u"content")
        return Column::text;
    if (key == u"tags" || key == u"tag")
        return Column::tags;
    if (key == u"reference" || key == u"passage")
        return Column::reference;
    if (key == u"version")
        return Column::version;
    return Column::other;
}

// A first row that names the columns: short labels without digits, one of
// them the text or the reference. Other columns (a spreadsheet's due dates)
// are passed over.
std::optional<QList<Column>> headerOf(const TextRecord &record)
{
    if (!record.problem.isEmpty())
        return std::nullopt;
    QList<Column> columns;
    bool names = false;
    for (const QString &field : record.fields) {
        const QString label = field.trimmed();
        // A digit or a long field marks data, so "John 3:16,KJV" is not taken for a header.
        if (label.size() > 30 || std::any_of(label.cbegin(), label.cend(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        const Column column = columnNamed(label);
        names = names || column == Column::text || column == Column::reference;
        columns.append(column);
    }
    // Known labels are not enough: "Title,Tags" has neither a text nor a reference column and is
    // read as an ordinary row.
    if (!names)
        return std::nullopt;
    return columns;
}

// What a row says, by column.
struct Cells
{
    // readByPosition fills these by position in braces, so changing their order would put values
    // in the wrong cells without a compile error.
    QString reference;
    QString version;
    QString title;
    QString text;
    QString tags;
};

// Empty parts are dropped and the first spelling of a tag wins: "Faith; ;psalms;Psalms" gives
// "Faith" and "psalms".
QStringList tagsOf(const QString &cell)
{
    QStringList tags;
    for (const QString &part : cell.split(u';')) {
        const QString tag = part.simplified();
        if (!tag.isEmpty() && !tags.contains(tag, Qt::CaseInsensitive))
            tags.append(tag);
    }
    return tags;
}

QString shortened(const QString &text)
{
    // 40 characters stay whole; 41 become 39 and an ellipsis, so the result is at most 40.
    return text.size() > 40 ? text.left(39) + QChar(0x2026) : text;
}

// Builds one row and is meant for a single record: m_row gathers the result, and each path ends by
// returning it, either filled or through fail().
class RowReader
{
public:
    explicit RowReader(int line) { m_row.line = line; }

    ImportRow read(const Cells &cells)
    {
        // Tags are set before the other checks, and fail() does not clear them, so a row refused
        // later still shows its tags.
        m_row.tags = tagsOf(cells.tags);
        for (const QString &tag : std::as_const(m_row.tags)) {
            if (tag.size() > ImportReading::maxTitleLength)
                return fail(QStringLiteral("the tag '%1' is longer than 100 characters").arg(shortened(tag)));
        }
        // A reference takes precedence: the title and text cells of such a row are not looked at.
        if (!cells.reference.trimmed().isEmpty())
            return passage(cells.reference, cells.version);
        // The title has its inner runs of white space collapsed to single spaces; the text loses
        // only its outer ones.
        const QString title = cells.title.simplified();
        const QString text = cells.text.trimmed();
        if (text.isEmpty()) {
            // A lone title may be a passage ("John 3:16" under a "title" column).
            if (!title.isEmpty() && PassageReading::of(title).reference)
                return passage(title, cells.version);
            return fail(title.isEmpty() ? QStringLiteral("no title, text or reference")
                                        : QStringLiteral("the text is empty"));
        }
        if (title.isEmpty())
            return fail(QStringLiteral("the title is empty"));
        if (title.size() > ImportReading::maxTitleLength)
            return fail(QStringLiteral("the title is longer than 100 characters"));
        if (m_row.tags.contains(QStringLiteral("Bible"), Qt::CaseInsensitive))
            return fail(QStringLiteral("the Bible tag is for passages: give the reference instead, as in John 3:16"));
        m_row.title = title;
        m_row.text = text;
        return m_row;
    }

    // Clears title, text and reference so that a refused row holds no partial content. It is
    // public because records that cannot be split are reported through it without a call to
    // read().
    ImportRow fail(const QString &problem)
    {
        m_row.problem = problem;
        m_row.title.clear();
        m_row.text.clear();
        m_row.reference.reset();
        return m_row;
    }

private:
    ImportRow passage(const QString &referenceText, const QString &versionText)
    {
        // The version may stand in the reference text, in its own cell, or in both. "John 3:16
        // WEB" with "web" in the cell agrees, as the cell is put in upper case first; with "KJV"
        // the row is refused rather than one of them chosen.
        const PassageReading reading = PassageReading::of(referenceText);
        if (!reading.reference)
            return fail(reading.problem);
        PassageReference reference = *reading.reference;
        const QString written = versionText.trimmed();
        if (!written.isEmpty()) {
            if (!isVersionCode(written))
                return fail(QStringLiteral("'%1' is not a version code, as in KJV").arg(shortened(written)));
            const QString version = written.toUpper();
            if (!reference.version.isEmpty() && reference.version != version)
                return fail(QStringLiteral("two versions, %1 and %2").arg(reference.version, version));
            reference.version = version;
        }
        // A version that came with the reference text has not been checked yet, so it meets the
        // same rule as one from the cell.
        if (!reference.version.isEmpty() && !isVersionCode(reference.version))
            return fail(QStringLiteral("'%1' is not a version code, as in KJV").arg(shortened(reference.version)));
        if (reference.text().size() > ImportReading::maxTitleLength)
            return fail(QStringLiteral("the reference is longer than 100 characters"));
        m_row.reference = reference;
        return m_row;
    }

    ImportRow m_row;
};

QStringList trimmedFields(const TextRecord &record)
{
    QStringList fields;
    for (const QString &field : record.fields)
        fields.append(field.trimmed());
    // Spreadsheets pad short rows: "John 3:16,KJV,," counts as two fields. Empty fields in the
    // middle stay, as the position gives a field its meaning.
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

// A row without a header: a passage, a passage and its version, or a title
// and a text.
ImportRow readByPosition(const TextRecord &record, QChar delimiter)
{
    // Blank records are passed over before this call, so at least one field is left after
    // trimming.
    const QStringList fields = trimmedFields(record);
    RowReader reader(record.line);
    if (fields.size() == 1)
        return reader.read({fields.first(), {}, {}, {}, {}});
    // A passage whose list holds the delimiter: "Psalm 119:9-11, 105".
    if (!record.quoted && PassageReading::of(record.raw).reference)
        return reader.read({record.raw, {}, {}, {}, {}});
    // This check follows the attempt to read the whole line as a passage, so a verse list with
    // many commas is not refused for its number of columns.
    if (fields.size() > 3) {
        const QString quoting = delimiter == u','
                                    ? QStringLiteral(" (put a text that holds a comma in double quotes)")
                                    : QString();
        return reader.fail(QStringLiteral("%1 columns, but a row holds at most 3: a title, a text and its tags%2")
                               .arg(fields.size())
                               .arg(quoting));
    }
    // Empty when there are only two fields, which means no tags.
    const QString third = fields.value(2);
    // A book and a version code: a passage, even one that cannot be read
    // ("John 22:1,KJV" says why rather than becoming a text titled so).
    if (PassageReading::of(fields[0]).bookIndex >= 0 && isVersionCode(fields[1]))
        return reader.read({fields[0], fields[1], {}, {}, third});
    return reader.read({{}, {}, fields[0], fields[1], third});
}

ImportRow readByHeader(const TextRecord &record, const QList<Column> &columns)
{
    Cells cells;
    // A row may be shorter or longer than the header; only positions present in both are read.
    for (qsizetype i = 0; i < std::min(columns.size(), record.fields.size()); ++i) {
        QString *cell = nullptr;
        switch (columns[i]) {
        case Column::title: cell = &cells.title; break;
        case Column::text: cell = &cells.text; break;
        case Column::tags: cell = &cells.tags; break;
        case Column::reference: cell = &cells.reference; break;
        case Column::version: cell = &cells.version; break;
        case Column::other: break;
        }
        // When two columns have the same meaning, such as "text" and "content", the first that is
        // not empty wins.
        if (cell && cell->isEmpty())
            *cell = record.fields[i];
    }
    return RowReader(record.line).read(cells);
}

bool blank(const TextRecord &record)
{
    // A record with a problem does not count as blank, or its error would be dropped along with
    // the empty lines.
    return record.problem.isEmpty()
           && std::all_of(record.fields.cbegin(), record.fields.cend(),
                          [](const QString &field) { return field.trimmed().isEmpty(); });
}

// A plain text file or pasted text: tabs split it when it has any; commas
// when its first line names columns, or when every line that is not a
// passage holds one. Otherwise each line is one entry.
QChar delimiterOf(const QString &text)
{
    if (text.contains(u'\t'))
        return u'\t';
    // Split without a delimiter first, so that each record's raw text can be tried whole as a
    // passage.
    const QList<TextRecord> lines = textRecords(text);
    const auto first = std::find_if_not(lines.cbegin(), lines.cend(), blank);
    if (first == lines.cend())
        return QChar();
    // The first line that is not blank is split again at commas, only to see whether it names
    // columns.
    if (headerOf(textRecords(first->raw, u',').value(0)))
        return u',';
    bool others = false;
    for (const TextRecord &line : lines) {
        if (blank(line) || PassageReading::of(line.raw).reference)
            continue;
        if (!line.raw.contains(u','))
            return QChar();
        others = true;
    }
    // When every line is a passage, no delimiter is used, so a comma within a verse list does not
    // split it.
    return others ? QChar(u',') : QChar();
}

} // namespace

ImportFormat importFormatOf(const QString &fileName)
{
    const QString name = fileName.toLower();
    if (name.endsWith(QLatin1String(".csv")))
        return ImportFormat::csv;
    if (name.endsWith(QLatin1String(".tsv")) || name.endsWith(QLatin1String(".tab")))
        return ImportFormat::tsv;
    return ImportFormat::detect;
}

bool isVersionCode(const QString &text)
{
    // The test for empty comes first because front() needs a character. The bound of 0x80 is
    // needed because isLetter() and isLetterOrNumber() also accept letters of other scripts.
    return !text.isEmpty() && text.size() <= ImportReading::maxVersionLength && text.front().unicode() < 0x80
           && text.front().isLetter() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                  return c.unicode() < 0x80 && c.isLetterOrNumber();
              });
}

QString ImportRow::problemText() const
{
    return QStringLiteral("line %1: %2").arg(countText(line), problem);
}

ImportReading ImportReading::of(const QByteArray &bytes, ImportFormat format)
{
    ImportReading reading;
    const ImportText decoded = ImportText::decode(bytes);
    if (!decoded.refusal.isEmpty()) {
        reading.refusal = decoded.refusal;
        return reading;
    }
    // An extension settles the delimiter whatever the content; only detect looks at the text.
    switch (format) {
    case ImportFormat::csv: reading.delimiter = u','; break;
    case ImportFormat::tsv: reading.delimiter = u'\t'; break;
    case ImportFormat::detect: reading.delimiter = delimiterOf(decoded.text); break;
    }
    std::optional<QList<Column>> columns;
    for (const TextRecord &record : textRecords(decoded.text, reading.delimiter)) {
        // Blank records are skipped before the header test, so a header may follow empty lines.
        if (blank(record))
            continue;
        if (!record.problem.isEmpty()) {
            reading.rows.append(RowReader(record.line).fail(record.problem));
            continue;
        }
        // Only the first record that is not blank can be a header. A skipped header leaves rows
        // empty, so reading.header is tested too; otherwise a second "title,text" line would
        // replace the columns. Without a delimiter there are no columns to name, and a line that
        // says just "Text" stays an entry.
        if (reading.rows.isEmpty() && !reading.header && !reading.delimiter.isNull()) {
            columns = headerOf(record);
            reading.header = columns.has_value();
            if (reading.header)
                continue;
        }
        reading.rows.append(columns ? readByHeader(record, *columns) : readByPosition(record, reading.delimiter));
    }
    return reading;
}

#pragma once

#include "passage.reference.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// How the lines of a list are split: by the file's extension (.csv, .tsv),
// or, for a plain text file and pasted text, as its content shows.
enum class ImportFormat { detect, csv, tsv };

ImportFormat importFormatOf(const QString &fileName);

// One line of a list to import: a passage ("Romans 8:28", "Jn 3:16 WEB", with
// an optional version code at the end or in a column of its own), or a
// title and a text with optional tags ("Faith; Psalms"), or why it is
// neither.
struct ImportRow
{
    int line = 0; // where the row starts in the file, from 1
    std::optional<PassageReference> reference; // its version is empty when the line names none
    QString title;
    QString text;
    QStringList tags;
    QString problem; // as the reader says it: "Psalms has 150 chapters"

    bool readable() const { return problem.isEmpty(); }
    // "line 7: Psalms has 150 chapters"
    QString problemText() const;

    friend bool operator==(const ImportRow &, const ImportRow &) = default;
};

// A list read: its rows in file order (blank lines left out), or why the
// input is refused whole (encoding, size, a line too long), when no row is.
struct ImportReading
{
    QList<ImportRow> rows;
    QString refusal;
    QChar delimiter; // ',' or '\t'; null when each line is one entry
    bool header = false; // the first row named the columns and was skipped

    static constexpr qsizetype maxTitleLength = 100;
    static constexpr qsizetype maxVersionLength = 10;

    static ImportReading of(const QByteArray &bytes, ImportFormat format);
};

// A code as versions are named: a letter, then letters and digits, at most
// ten, ASCII ("KJV", "NA28").
bool isVersionCode(const QString &text);

#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a list to import (a file or pasted text) as text, or why they
// are not: a list is UTF-8 text of bounded size and line length, so a wrong
// file is refused whole with a reason the user can act on, before anything
// is added.
struct ImportText
{
    static constexpr qsizetype maxBytes = 5 * 1024 * 1024;
    static constexpr qsizetype maxLineLength = 10'000;

    QString text; // without a byte order mark, every line ending as "\n"
    QString refusal; // set when the bytes are not read; the text is empty then

    static ImportText decode(const QByteArray &bytes);
};

// A count as English writes it: "1,000".
QString countText(qint64 count);

/*
 * Decodes the bytes of a list into text with uniform line ends, or refuses them whole with a
 * message for the user. ImportText::decode checks the size, drops a UTF-8 mark, has
 * encodingProblem look at the raw bytes, and only then converts and walks the lines for length and
 * control characters. The first problem found ends the work, and the text is then empty.
 */
#include "import.text.h"

#include <QByteArrayView>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

const QString saveAsUtf8 = QStringLiteral(" Save it as UTF-8 text and open it again.");

ImportText refused(const QString &reason)
{
    return {QString(), reason};
}

int lineAt(QByteArrayView bytes, qsizetype offset)
{
    return int(bytes.first(offset).count('\n')) + 1;
}

// Plain English text in UTF-16 without a byte order mark: every other byte is NUL.
bool looksLikeUtf16(QByteArrayView bytes)
{
    // A sample of at most 4096 bytes decides. Little-endian English has its NUL bytes at odd
    // offsets, big-endian at even ones.
    const qsizetype pairs = std::min<qsizetype>(bytes.size(), 4096) / 2;
    qsizetype even = 0;
    qsizetype odd = 0;
    for (qsizetype i = 0; i < pairs * 2; ++i) {
        if (bytes[i] == '\0')
            ++(i % 2 ? odd : even);
    }
    // One side must be NUL in at least 60 % of the pairs and the other in at most 10 %. For 100
    // pairs with 90 odd and 2 even NULs, 900 >= 600 and 20 <= 100, so it counts as UTF-16.
    return pairs > 0 && std::max(even, odd) * 10 >= pairs * 6 && std::min(even, odd) * 10 <= pairs;
}

std::optional<QString> encodingProblem(QByteArrayView bytes)
{
    const auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        // The size test keeps std::equal from reading past short input. The cast is needed because
        // char may be signed, and 0xFF would then compare as -1.
        return bytes.size() >= qsizetype(mark.size())
               && std::equal(mark.begin(), mark.end(), bytes.begin(),
                             [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
    };
    // The longer marks first: UTF-32 little-endian begins with UTF-16's.
    if (startsWith({0xFF, 0xFE, 0x00, 0x00}) || startsWith({0x00, 0x00, 0xFE, 0xFF}))
        return QStringLiteral("The file is not UTF-8 text (it is UTF-32).") + saveAsUtf8;
    if (startsWith({0xFF, 0xFE}) || startsWith({0xFE, 0xFF}))
        return QStringLiteral("The file is not UTF-8 text (it is UTF-16).") + saveAsUtf8;
    // NUL is valid UTF-8, so this has to come before the validity check, which would let it
    // through.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        if (looksLikeUtf16(bytes))
            return QStringLiteral("The file is not UTF-8 text (it looks like UTF-16).") + saveAsUtf8;
        return QStringLiteral("The file is not text: line %1 holds a NUL byte, as a program, picture or "
                              "document file does. Open a plain text, CSV or TSV file.")
            .arg(countText(lineAt(bytes, nul)));
    }
    if (bytes.isValidUtf8())
        return std::nullopt;
    // The first line that is not, so the user can find it.
    qsizetype start = 0;
    // In UTF-8 the byte of "\n" is never part of a longer character, so cutting there splits none,
    // and invalid input has at least one invalid line.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (!bytes.sliced(start, end - start).isValidUtf8())
            return QStringLiteral("The file is not UTF-8 text: line %1 holds bytes UTF-8 does not allow (it may be "
                                  "Latin-1 or Windows-1252).")
                       .arg(countText(lineAt(bytes, start)))
                   + saveAsUtf8;
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

QString countText(qint64 count)
{
    // A fixed locale, so that messages do not change with the system's settings.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(count);
}

ImportText ImportText::decode(const QByteArray &bytes)
{
    // Checked first, so that oversized input is neither scanned nor converted.
    if (bytes.size() > maxBytes)
        return refused(QStringLiteral("The file is larger than 5 MiB, the most a list to import may be. Split it "
                                      "into smaller files."));
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    if (const std::optional<QString> problem = encodingProblem(view))
        return refused(*problem);

    QString text = QString::fromUtf8(view);
    // Pairs go first; otherwise "\r\n" would turn into two line ends and the line numbers would be
    // off.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    int line = 1;
    qsizetype lineStart = 0;
    // Runs one step past the end so that a last line without "\n" is measured too; testing the
    // size first keeps text[i] in range.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n') {
            // Exactly 10,000 characters pass and 10,001 are refused.
            if (i - lineStart > maxLineLength)
                return refused(QStringLiteral("Line %1 is longer than %2 characters; a line holds one passage or "
                                              "one text.")
                                   .arg(countText(line), countText(maxLineLength)));
            ++line;
            lineStart = i + 1;
            continue;
        }
        const char16_t c = text[i].unicode();
        // Tab may be the delimiter and form feed is let through; line ends have been handled
        // above.
        if (c < 0x20 && c != u'\t' && c != u'\f')
            return refused(QStringLiteral("The file is not text: line %1 holds a control character (0x%2), as a "
                                          "program or document file does. Open a plain text, CSV or TSV file.")
                               .arg(countText(line))
                               .arg(int(c), 2, 16, QLatin1Char('0')));
    }
    return {text, QString()};
}

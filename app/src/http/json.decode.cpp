/*
 * Parses JSON text and throws JsonTypeError when it is malformed, has the wrong outer type, or
 * writes a known integer member as a real. Both public decoders go through decode, which parses
 * first and then scans the same text again for the number check. objectElement makes the matching
 * type check for a single array element.
 */
#include "json.decode.h"

#include "row.json.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// The members that rows and users read as integers.
bool isIntegerMember(QString name)
{
    static const QStringList names{QStringLiteral("id"), QStringLiteral("changedBy"), QStringLiteral("count"),
                                   QStringLiteral("userId"), QStringLiteral("itemId"), QStringLiteral("grade"),
                                   QStringLiteral("interval"), QStringLiteral("repetition")};
    // Only the first letter is lowered, so "ChangedBy" matches "changedBy" but "ID" becomes "iD"
    // and does not match. An empty name has no first letter to touch.
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return names.contains(name);
}

qsizetype skipSpace(QStringView text, qsizetype i)
{
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

// Qt's JSON values keep 7.0 as the integer 7, so the text itself is checked:
// an integer member written with a fraction or an exponent is a real. The
// text is valid JSON here, which keeps the scan simple.
void refuseRealIntegers(QStringView text)
{
    static const QString numberChars = QStringLiteral("+-.eE0123456789");
    // The member whose value comes next; empty at any other place.
    QString key;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            qsizetype end = i + 1;
            // A backslash skips two characters, so the inner quote of "a\"b" does not end the
            // string. There is no bounds test, as valid JSON closes its strings.
            while (text[end] != u'"')
                end += text[end] == u'\\' ? 2 : 1;
            const QStringView token = text.mid(i + 1, end - i - 1);
            const qsizetype next = skipSpace(text, end + 1);
            const bool isKey = next < text.size() && text[next] == u':';
            key = isKey ? token.toString() : QString();
            // Resuming at the colon makes the loop step over it; scanned by itself it would reach
            // the last branch and clear the key before its value.
            i = isKey ? next : end;
        } else if (c == u'-' || c.isDigit()) {
            qsizetype end = i;
            while (end < text.size() && numberChars.contains(text[end]))
                ++end;
            const QStringView number = text.mid(i, end - i);
            const bool isReal = number.contains(u'.') || number.contains(u'e') || number.contains(u'E');
            // "id": 7.0 and "id": 7e0 are refused, "id": 7 passes. In "id": [7.0] the bracket has
            // already cleared the key, so that passes too.
            if (isReal && isIntegerMember(key))
                throw JsonTypeError(QStringLiteral("Member \"%1\" must be an integer").arg(key));
            key.clear();
            // One back, because the loop adds one before the next character.
            i = end - 1;
        } else if (!c.isSpace()) {
            key.clear(); // a nested value, a literal or a separator ends the member
        }
    }
}

QJsonDocument decode(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // The offset counts bytes of the UTF-8 text, so it can lie beyond the character position when
    // non-ASCII letters come earlier.
    if (error.error != QJsonParseError::NoError)
        throw JsonTypeError(QStringLiteral("not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    // Has to follow the error check, since the scan could run past the end of text with an
    // unclosed string.
    refuseRealIntegers(text);
    return document;
}

} // namespace

QJsonObject decodeJsonObject(const QString &text)
{
    const QJsonDocument document = decode(text);
    if (!document.isObject())
        throw JsonTypeError(QStringLiteral("expected a JSON object"));
    return document.object();
}

QJsonArray decodeJsonArray(const QString &text)
{
    const QJsonDocument document = decode(text);
    if (!document.isArray())
        throw JsonTypeError(QStringLiteral("expected a JSON array"));
    return document.array();
}

QJsonObject objectElement(const QJsonValue &element)
{
    if (!element.isObject())
        throw JsonTypeError(QStringLiteral("expected an array of JSON objects"));
    return element.toObject();
}

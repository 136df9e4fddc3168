/*
 * Builds JSON text by joining strings. The typed setters turn a value into JSON text and pass it
 * to raw, which alone appends to the member list and returns the object so that calls can be
 * chained; toString joins that list inside braces. Names and texts go through jsonString to be
 * escaped, while raw values and array elements go in exactly as given, so the caller must supply
 * valid JSON there.
 */
#include "json.text.h"

#include "row.text.h"

#include <cmath>

using namespace Qt::StringLiterals;

JsonObjectText &JsonObjectText::integer(const QString &name, qint64 value)
{
    return raw(name, QString::number(value));
}

JsonObjectText &JsonObjectText::real(const QString &name, double value)
{
    // realText would give "nan" or "inf" here, which JSON has no number for.
    return raw(name, std::isfinite(value) ? realText(value) : u"null"_s);
}

JsonObjectText &JsonObjectText::text(const QString &name, const QString &value)
{
    return raw(name, jsonString(value));
}

JsonObjectText &JsonObjectText::raw(const QString &name, const QString &json)
{
    // A name added twice is written twice; nothing here looks for duplicates.
    m_members << jsonString(name) + u':' + json;
    return *this;
}

QString JsonObjectText::toString() const
{
    return u'{' + m_members.join(u',') + u'}';
}

QString jsonString(const QString &text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate outside a pair cannot be written as UTF-8 (it would
        // arrive as "?"): escaped, it reads back as itself.
        if (c.isSurrogate()) {
            const bool pairs = c.isHighSurrogate() ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
                                                   : i > 0 && text[i - 1].isHighSurrogate();
            quoted += pairs ? QString(c) : u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            continue;
        }
        switch (c.unicode()) {
        case u'"': quoted += u"\\\""_s; break;
        case u'\\': quoted += u"\\\\"_s; break;
        case u'\b': quoted += u"\\b"_s; break;
        case u'\f': quoted += u"\\f"_s; break;
        case u'\n': quoted += u"\\n"_s; break;
        case u'\r': quoted += u"\\r"_s; break;
        case u'\t': quoted += u"\\t"_s; break;
        default:
            if (c.unicode() < 0x20)
                quoted += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

QString jsonArray(const QStringList &jsonValues)
{
    return u'[' + jsonValues.join(u',') + u']';
}

QString jsonStringArray(const QStringList &texts)
{
    QStringList values;
    values.reserve(texts.size());
    for (const QString &text : texts)
        values << jsonString(text);
    return jsonArray(values);
}

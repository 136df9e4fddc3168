/*
 * Reads a passage from loosely typed JSON and writes it back as strictly typed text. Reading
 * reduces each value to a string through textOf, and the two lists go through textsOf, which
 * accepts a missing list but not a value of another type. Equality and hashing cover the same five
 * fields.
 */
#include "scripture.reference.h"

#include "json.member.h"
#include "json.text.h"
#include "row.json.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QVariant>

namespace {

QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Whole numbers take the integer path so that large ones keep all their digits: 16 gives
        // "16", while 1.5 goes on to the shortest form that reads back as the same double, "1.5".
        if (value.toVariant().typeId() == QMetaType::LongLong)
            return QString::number(value.toInteger());
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// Null elements stay in the list as empty texts, so positions are kept: [16, null, "18"] gives
// "16", "" and "18".
QStringList textsOf(const QJsonObject &json, const QString &camelName)
{
    const QJsonValue value = jsonMember(json, camelName);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw JsonTypeError(QStringLiteral("Member \"%1\" must be an array").arg(camelName));
    QStringList texts;
    for (const QJsonValue &element : value.toArray())
        texts.append(textOf(element));
    return texts;
}

QString listText(const QStringList &list)
{
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QString ScriptureReference::toString() const
{
    // One arg() call with all five texts replaces the markers in a single pass, so a "%1" inside a
    // verse stays as it is.
    return QStringLiteral("ScriptureReference(reference: %1, version: %2, title: %3, verseNumbers: %4, verses: %5)")
        .arg(reference, version, title, listText(verseNumbers), listText(verses));
}

QString ScriptureReference::toJson() const
{
    return JsonObjectText()
        .text(QStringLiteral("reference"), reference)
        .text(QStringLiteral("version"), version)
        .text(QStringLiteral("title"), title)
        .raw(QStringLiteral("verseNumbers"), jsonStringArray(verseNumbers))
        .raw(QStringLiteral("verses"), jsonStringArray(verses))
        .toString();
}

ScriptureReference ScriptureReference::fromJson(const QJsonObject &json)
{
    return ScriptureReference{textOf(jsonMember(json, QStringLiteral("reference"))),
                              textOf(jsonMember(json, QStringLiteral("version"))),
                              textOf(jsonMember(json, QStringLiteral("title"))),
                              textsOf(json, QStringLiteral("verseNumbers")),
                              textsOf(json, QStringLiteral("verses"))};
}

// Equal references must hash alike, so a field that operator== ignores must not be added here.
size_t qHash(const ScriptureReference &reference, size_t seed)
{
    return qHashMulti(seed, reference.reference, reference.version, reference.title, reference.verseNumbers,
                      reference.verses);
}

#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A fetched passage: its verses and their numbers, in order.
struct ScriptureReference
{
    QString reference;
    QString version;
    QString title;
    QStringList verseNumbers;
    QStringList verses;

    // The verses joined with single spaces.
    QString content() const { return verses.join(QLatin1Char(' ')); }
    QString toString() const;
    // JSON text, members in field order.
    QString toJson() const;
    // Lenient: any JSON value becomes its text, missing members give empty
    // texts and lists; a list member that is not an array throws JsonTypeError.
    static ScriptureReference fromJson(const QJsonObject &json);

    friend bool operator==(const ScriptureReference &, const ScriptureReference &) = default;
};

size_t qHash(const ScriptureReference &reference, size_t seed = 0);

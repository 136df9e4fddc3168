#pragma once

#include <QString>
#include <QStringList>

// JSON text written member by member, in the order given: the wire formats
// fix the order of members, and QJsonObject sorts them by name.
class JsonObjectText
{
public:
    JsonObjectText &integer(const QString &name, qint64 value);
    // Always with a fraction ("3.0"); a value that is not finite is null.
    JsonObjectText &real(const QString &name, double value);
    JsonObjectText &text(const QString &name, const QString &value);
    // A value that is JSON text already (an object, an array).
    JsonObjectText &raw(const QString &name, const QString &json);
    QString toString() const;

private:
    QStringList m_members;
};

// A text as a JSON string: quoted, with quotes, backslashes, control
// characters and unpaired surrogates escaped.
QString jsonString(const QString &text);
// An array of values that are JSON text already.
QString jsonArray(const QStringList &jsonValues);
// An array of texts.
QString jsonStringArray(const QStringList &texts);

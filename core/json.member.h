#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <stdexcept>

// Members are read under their camelCase name first and, when that is absent
// or null, under PascalCase ("itemId", then "ItemId"): the two sides write
// different cases.
QJsonValue jsonMember(const QJsonObject &object, const QString &camelName);

// A required member missing under both names, null, or of the wrong JSON type.
class JsonMemberError : public std::runtime_error
{
public:
    JsonMemberError(const QString &camelName, const char *expected);

    // Member "grade" must be an integer
    const QString &message() const { return m_message; }

private:
    explicit JsonMemberError(const QString &message);

    QString m_message;
};

// Required members by the key rule above; each throws JsonMemberError.
// Integers are whole JSON numbers (Qt keeps 7.0 as 7, so 7.5 is refused);
// a number also takes an integer.
qint64 requireJsonInteger(const QJsonObject &object, const QString &camelName);
double requireJsonNumber(const QJsonObject &object, const QString &camelName);
QString requireJsonText(const QJsonObject &object, const QString &camelName);

// A member newer writers add: `fallback` when absent or null, else a number.
double optionalJsonNumber(const QJsonObject &object, const QString &camelName, double fallback);

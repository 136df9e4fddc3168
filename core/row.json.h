#pragma once

#include <QException>
#include <QJsonObject>
#include <QString>

// A server row member missing under both names, null, or of the wrong JSON type.
class JsonTypeError : public QException
{
public:
    explicit JsonTypeError(QString message);

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    JsonTypeError *clone() const override { return new JsonTypeError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Required members of server rows, read under their camelCase name and, when
// that is absent or null, under PascalCase. Integers must be whole JSON
// numbers (Qt's parser keeps 7.0 as 7, so only 7.5 can be refused); a real
// also takes an integer.
namespace rowjson {
qint64 integer(const QJsonObject &json, const QString &camelName);
double real(const QJsonObject &json, const QString &camelName);
QString text(const QJsonObject &json, const QString &camelName);
} // namespace rowjson

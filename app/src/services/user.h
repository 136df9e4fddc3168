#pragma once

#include <QJsonObject>
#include <QString>

// The signed-in user as "user/authenticate" describes them.
struct User
{
    qint64 id = 0;
    QString name;
    QString email;

    // "id" must be a JSON integer and "email" a string; a missing or null
    // "name" gives the empty name. Throws JsonTypeError otherwise.
    static User fromJson(const QJsonObject &json);

    friend bool operator==(const User &, const User &) = default;
};

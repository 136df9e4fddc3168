#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Members are read under their camelCase name first and, when that is absent
// or null, under PascalCase ("itemId", then "ItemId"): the two sides write
// different cases.
QJsonValue jsonMember(const QJsonObject &object, const QString &camelName);

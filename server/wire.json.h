#pragma once

#include "records.h"

#include <QJsonArray>
#include <QJsonObject>

// The camelCase answer forms the application reads.
namespace WireJson {

QJsonObject toJson(const Tag &tag);
QJsonObject toJson(const Item &item);
QJsonObject toJson(const ItemWithTags &itemWithTags);
QJsonObject toJson(const Practice &practice);
QJsonObject toJson(const PracticeWithItem &entry);
QJsonObject toJson(const User &user);

template<typename Record>
QJsonArray toJsonArray(const QList<Record> &records)
{
    QJsonArray array;
    for (const auto &record : records)
        array.append(toJson(record));
    return array;
}

} // namespace WireJson

#pragma once

#include "table.info.h"

#include <QJsonObject>
#include <QMetaObject>
#include <QString>

class SqlRow;

// The work behind RowRecord, once for all record types.
namespace rowrecord {
QString toString(const QMetaObject &type, const void *row);
QString toJson(const QMetaObject &type, const void *row);
ColumnValues columns(const QMetaObject &type, const void *row);
size_t hash(const QMetaObject &type, const void *row, size_t seed);
void read(const QMetaObject &type, void *row, const SqlRow &sqlRow);
void fromJson(const QMetaObject &type, void *row, const QJsonObject &json);
} // namespace rowrecord

// What every row record derives from its fields. A record is a Q_GADGET with
// one MEMBER property per field, in column order, named like the field
// (camelCase); its SQL column is the same name in snake_case ("lastChange" is
// last_change). Fields are 64-bit integers, doubles or texts, or a Schedule,
// whose fields stand in its place and whose JSON is its own reader's and writer's.
//
//   class Tag : public RowRecord<Tag>
//   {
//       Q_GADGET
//       Q_PROPERTY(qint64 id MEMBER m_id)
//       ...
//   };
template<typename T>
class RowRecord
{
public:
    // Log form: Tag(id: 3, title: Bible, ...).
    QString toString() const;
    // JSON form: the fields in order, by their camelCase names; integers as
    // integers, reals with a fraction, texts as strings.
    QString toJson() const;
    // Every field as a column value.
    ColumnValues columns() const;

    // From a result row, by column name.
    static T read(const SqlRow &row);
    // From server JSON, by the key rule of the row readers (camelCase, then
    // PascalCase; every field required and of its JSON type); throws JsonTypeError.
    static T fromJson(const QJsonObject &json);

    friend bool operator==(const RowRecord &, const RowRecord &) = default;
    friend size_t qHash(const T &row, size_t seed = 0) { return rowrecord::hash(T::staticMetaObject, &row, seed); }

private:
    const T *self() const { return static_cast<const T *>(this); }
};

template<typename T>
QString RowRecord<T>::toString() const
{
    return rowrecord::toString(T::staticMetaObject, self());
}

template<typename T>
QString RowRecord<T>::toJson() const
{
    return rowrecord::toJson(T::staticMetaObject, self());
}

template<typename T>
ColumnValues RowRecord<T>::columns() const
{
    return rowrecord::columns(T::staticMetaObject, self());
}

template<typename T>
T RowRecord<T>::read(const SqlRow &row)
{
    T record;
    rowrecord::read(T::staticMetaObject, &record, row);
    return record;
}

template<typename T>
T RowRecord<T>::fromJson(const QJsonObject &json)
{
    T record;
    rowrecord::fromJson(T::staticMetaObject, &record, json);
    return record;
}

#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QString>
#include <QVariant>

#include <vector>

// The work behind WireRecord, once for all record types.
namespace wirerecord {

// One field of a record type; a schedule's own fields stand in its place.
struct Field
{
    QMetaProperty property;
    QString name; // camelCase, as in JSON and the log form
    int type;
    std::vector<Field> inner; // a schedule's fields
};

// Worked out once per record type.
const QList<Field> &fieldsOf(const QMetaObject &type);

QString toString(const QMetaObject &type, const void *record);
QString toJson(const QMetaObject &type, const void *record);
size_t hash(const QMetaObject &type, const void *record, size_t seed);
void fromJson(const QMetaObject &type, void *record, const QJsonObject &json);

// Every plain field with its value, a schedule's in its place.
template<typename Fields, typename Visit>
void forEachValue(const Fields &fields, const void *record, const Visit &visit)
{
    for (const Field &field : fields) {
        const QVariant value = field.property.readOnGadget(record);
        if (field.inner.empty())
            visit(field, value);
        else
            forEachValue(field.inner, value.constData(), visit);
    }
}

} // namespace wirerecord

// What every wire record derives from its fields. A record is a Q_GADGET with
// one MEMBER property per field, in order, named like the field (camelCase).
// Fields are 64-bit integers, doubles or texts, or a Schedule, whose fields
// stand in its place and whose JSON is its own reader's and writer's.
//
//   class Tag : public WireRecord<Tag>
//   {
//       Q_GADGET
//       Q_PROPERTY(qint64 id MEMBER m_id)
//       ...
//   };
template<typename T>
class WireRecord
{
public:
    // Log form: Tag(id: 3, title: Bible, ...).
    QString toString() const { return wirerecord::toString(T::staticMetaObject, self()); }
    // JSON form: the fields in order, by their camelCase names; integers as
    // integers, reals with a fraction, texts as strings.
    QString toJson() const { return wirerecord::toJson(T::staticMetaObject, self()); }

    // By the key rule of the row readers (camelCase, then PascalCase; every
    // field required and of its JSON type); throws JsonTypeError.
    static T fromJson(const QJsonObject &json)
    {
        T record;
        wirerecord::fromJson(T::staticMetaObject, &record, json);
        return record;
    }

    friend bool operator==(const WireRecord &, const WireRecord &) = default;
    friend size_t qHash(const T &record, size_t seed = 0) { return wirerecord::hash(T::staticMetaObject, &record, seed); }

private:
    const T *self() const { return static_cast<const T *>(this); }
};

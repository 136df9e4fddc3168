/*
 * Turns records into log text, JSON and hashes, and fills them from JSON, by walking their Qt
 * properties. fieldsOf supplies the field list of a type, built by fieldsIn and kept in a table
 * that threads share under a lock. toString and hash go through forEachValue, which steps into a
 * schedule's fields, while toJson and fromJson hand a schedule whole to its own writer and reader.
 * The record comes as an untyped pointer, so it must point to an object of exactly the type
 * described by the meta-object passed with it.
 */
#include "wire.record.h"

#include "json.member.h"
#include "json.text.h"
#include "row.json.h"
#include "row.text.h"
#include "schedule.h"

#include <QHashFunctions>
#include <QReadWriteLock>

#include <unordered_map>

namespace {

QList<wirerecord::Field> fieldsIn(const QMetaObject &type)
{
    QList<wirerecord::Field> fields;
    // Starting at the offset leaves out properties inherited from a base gadget; declaration order
    // becomes the order of output and hashing.
    for (int i = type.propertyOffset(); i < type.propertyCount(); ++i) {
        const QMetaProperty property = type.property(i);
        const int id = property.metaType().id();
        wirerecord::Field field{property, QString::fromLatin1(property.name()), id, {}};
        if (id == qMetaTypeId<Schedule>()) {
            // This recurses one level only, as a schedule's own properties are numbers and a
            // string. A filled inner list is what marks a schedule field for the other functions.
            const QList<wirerecord::Field> inner = fieldsIn(Schedule::staticMetaObject);
            field.inner.assign(inner.cbegin(), inner.cend());
        }
        else
            Q_ASSERT_X(id == QMetaType::LongLong || id == QMetaType::Double || id == QMetaType::QString,
                       "WireRecord", "fields are qint64, double, QString or Schedule");
        fields.append(field);
    }
    return fields;
}

// The JSON writer's calls for a schedule's members.
struct ScheduleJson
{
    JsonObjectText &json;

    void integer(const char *name, qint64 value) { json.integer(QLatin1String(name), value); }
    void real(const char *name, double value) { json.real(QLatin1String(name), value); }
    void text(const char *name, const QString &value) { json.text(QLatin1String(name), value); }
};

} // namespace

namespace wirerecord {

// Records are read on the application's database worker too. The references
// handed out stay valid: std::unordered_map never moves its values (a QHash
// rehash does), and a type worked out twice keeps its first list.
const QList<Field> &fieldsOf(const QMetaObject &type)
{
    static QReadWriteLock lock;
    static std::unordered_map<const QMetaObject *, QList<Field>> known;
    {
        // The inner block releases the read lock before the write lock is asked for; a thread that
        // still held it would wait for itself forever.
        QReadLocker reading(&lock);
        const auto it = known.find(&type);
        if (it != known.cend())
            return it->second;
    }
    QList<Field> fields = fieldsIn(type);
    // The list is already built by now, so other threads are held up only for the insertion.
    QWriteLocker writing(&lock);
    return known.try_emplace(&type, std::move(fields)).first->second;
}

QString toString(const QMetaObject &type, const void *record)
{
    RowText text(QString::fromLatin1(type.className()));
    forEachValue(fieldsOf(type), record, [&](const Field &field, const QVariant &value) {
        // A schedule's type id never gets here, since forEachValue visits its inner fields
        // instead; the default is left for strings.
        switch (field.type) {
        case QMetaType::LongLong: text.field(field.name, value.toLongLong()); break;
        case QMetaType::Double: text.field(field.name, value.toDouble()); break;
        default: text.field(field.name, value.toString());
        }
    });
    return text.toString();
}

QString toJson(const QMetaObject &type, const void *record)
{
    JsonObjectText json;
    for (const Field &field : fieldsOf(type)) {
        const QVariant value = field.property.readOnGadget(record);
        if (!field.inner.empty()) {
            // The adapter writes into the same object, so a practice comes out flat: userId,
            // itemId, then grade, interval and the rest.
            ScheduleJson writer{json};
            value.value<Schedule>().writeJson(writer);
            continue;
        }
        switch (field.type) {
        case QMetaType::LongLong: json.integer(field.name, value.toLongLong()); break;
        case QMetaType::Double: json.real(field.name, value.toDouble()); break;
        default: json.text(field.name, value.toString());
        }
    }
    return json.toString();
}

size_t hash(const QMetaObject &type, const void *record, size_t seed)
{
    // Mixing the shifted seed into each step makes order count, so two records with the values of
    // id and changedBy swapped will usually hash apart.
    const auto combine = [&seed](size_t h) { seed ^= h + 0x9e3779b9 + (seed << 6) + (seed >> 2); };
    forEachValue(fieldsOf(type), record, [&](const Field &field, const QVariant &value) {
        switch (field.type) {
        case QMetaType::LongLong: combine(qHash(value.toLongLong())); break;
        case QMetaType::Double: combine(qHash(value.toDouble())); break;
        default: combine(qHash(value.toString()));
        }
    });
    return seed;
}

// Fields are written as they are read, so an exception leaves the record partly filled;
// WireRecord::fromJson then discards its local one.
void fromJson(const QMetaObject &type, void *record, const QJsonObject &json)
{
    for (const Field &field : fieldsOf(type)) {
        if (!field.inner.empty()) {
            try {
                // The schedule reads from the whole object because its members sit beside the
                // record's own.
                field.property.writeOnGadget(record, QVariant::fromValue(Schedule::fromJson(json)));
            } catch (const JsonMemberError &error) {
                // Rethrown as the type the row readers use, so callers need to catch only one.
                throw JsonTypeError(error.message());
            }
            continue;
        }
        switch (field.type) {
        case QMetaType::LongLong: field.property.writeOnGadget(record, rowjson::integer(json, field.name)); break;
        case QMetaType::Double: field.property.writeOnGadget(record, rowjson::real(json, field.name)); break;
        default: field.property.writeOnGadget(record, rowjson::text(json, field.name));
        }
    }
}

} // namespace wirerecord

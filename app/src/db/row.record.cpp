#include "row.record.h"

#include "json.member.h"
#include "json.text.h"
#include "row.json.h"
#include "row.text.h"
#include "schedule.h"
#include "sql.row.h"

#include <QHashFunctions>
#include <QList>
#include <QMetaProperty>
#include <QReadWriteLock>

#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Field
{
    QMetaProperty property;
    QString name;   // camelCase, as in JSON and the log form
    QString column; // snake_case
    int type;
    std::vector<Field> inner; // a schedule's own fields, which stand in its place
};

QString snakeCase(const QString &camel)
{
    QString snake;
    for (const QChar c : camel) {
        if (c.isUpper())
            snake += u'_' + c.toLower();
        else
            snake += c;
    }
    return snake;
}

QList<Field> fieldsIn(const QMetaObject &type)
{
    QList<Field> fields;
    for (int i = type.propertyOffset(); i < type.propertyCount(); ++i) {
        const QMetaProperty property = type.property(i);
        const QString name = QString::fromLatin1(property.name());
        const int id = property.metaType().id();
        Field field{property, name, snakeCase(name), id, {}};
        if (id == qMetaTypeId<Schedule>()) {
            const QList<Field> inner = fieldsIn(Schedule::staticMetaObject);
            field.inner.assign(inner.cbegin(), inner.cend());
        }
        else
            Q_ASSERT_X(id == QMetaType::LongLong || id == QMetaType::Double || id == QMetaType::QString,
                       "RowRecord", "fields are qint64, double, QString or Schedule");
        fields.append(field);
    }
    return fields;
}

// Worked out once per record type; rows are read on the database worker.
// The references handed out stay valid: std::unordered_map never moves its
// values (a QHash rehash does), and a type worked out twice keeps its first list.
const QList<Field> &fieldsOf(const QMetaObject &type)
{
    static QReadWriteLock lock;
    static std::unordered_map<const QMetaObject *, QList<Field>> known;
    {
        QReadLocker reading(&lock);
        const auto it = known.find(&type);
        if (it != known.cend())
            return it->second;
    }
    QList<Field> fields = fieldsIn(type);
    QWriteLocker writing(&lock);
    return known.try_emplace(&type, std::move(fields)).first->second;
}

// Every plain field with its value, a schedule's in its place.
template<typename Fields, typename Visit>
void forEachValue(const Fields &fields, const void *row, const Visit &visit)
{
    for (const Field &field : fields) {
        const QVariant value = field.property.readOnGadget(row);
        if (field.inner.empty())
            visit(field, value);
        else
            forEachValue(field.inner, value.constData(), visit);
    }
}

// Sets every plain field to valueOf(field), a schedule's in its place.
template<typename Fields, typename ValueOf>
void fill(const Fields &fields, void *row, const ValueOf &valueOf)
{
    for (const Field &field : fields) {
        if (field.inner.empty()) {
            field.property.writeOnGadget(row, valueOf(field));
        } else {
            QVariant nested(field.property.metaType());
            fill(field.inner, nested.data(), valueOf);
            field.property.writeOnGadget(row, nested);
        }
    }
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

namespace rowrecord {

QString toString(const QMetaObject &type, const void *row)
{
    RowText text(QString::fromLatin1(type.className()));
    forEachValue(fieldsOf(type), row, [&](const Field &field, const QVariant &value) {
        switch (field.type) {
        case QMetaType::LongLong: text.field(field.name, value.toLongLong()); break;
        case QMetaType::Double: text.field(field.name, value.toDouble()); break;
        default: text.field(field.name, value.toString());
        }
    });
    return text.toString();
}

QString toJson(const QMetaObject &type, const void *row)
{
    JsonObjectText json;
    for (const Field &field : fieldsOf(type)) {
        const QVariant value = field.property.readOnGadget(row);
        if (!field.inner.empty()) {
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

ColumnValues columns(const QMetaObject &type, const void *row)
{
    ColumnValues values;
    forEachValue(fieldsOf(type), row,
                 [&](const Field &field, const QVariant &value) { values.append({field.column, value}); });
    return values;
}

size_t hash(const QMetaObject &type, const void *row, size_t seed)
{
    const auto combine = [&seed](size_t h) { seed ^= h + 0x9e3779b9 + (seed << 6) + (seed >> 2); };
    forEachValue(fieldsOf(type), row, [&](const Field &field, const QVariant &value) {
        switch (field.type) {
        case QMetaType::LongLong: combine(qHash(value.toLongLong())); break;
        case QMetaType::Double: combine(qHash(value.toDouble())); break;
        default: combine(qHash(value.toString()));
        }
    });
    return seed;
}

void read(const QMetaObject &type, void *row, const SqlRow &sqlRow)
{
    fill(fieldsOf(type), row, [&](const Field &field) -> QVariant {
        switch (field.type) {
        case QMetaType::LongLong: return sqlRow.integer(field.column);
        case QMetaType::Double: return sqlRow.real(field.column);
        default: return sqlRow.text(field.column);
        }
    });
}

void fromJson(const QMetaObject &type, void *row, const QJsonObject &json)
{
    for (const Field &field : fieldsOf(type)) {
        if (!field.inner.empty()) {
            try {
                field.property.writeOnGadget(row, QVariant::fromValue(Schedule::fromJson(json)));
            } catch (const JsonMemberError &error) {
                throw JsonTypeError(error.message());
            }
            continue;
        }
        switch (field.type) {
        case QMetaType::LongLong: field.property.writeOnGadget(row, rowjson::integer(json, field.name)); break;
        case QMetaType::Double: field.property.writeOnGadget(row, rowjson::real(json, field.name)); break;
        default: field.property.writeOnGadget(row, rowjson::text(json, field.name));
        }
    }
}

} // namespace rowrecord

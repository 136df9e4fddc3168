#include "row.record.h"

#include "json.text.h"
#include "row.json.h"
#include "row.text.h"
#include "sql.row.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QMetaProperty>
#include <QReadWriteLock>

using namespace Qt::StringLiterals;

namespace {

struct Field
{
    QMetaProperty property;
    QString name;   // camelCase, as in JSON and the log form
    QString column; // snake_case
    int type;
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

// Worked out once per record type; rows are read on the database worker.
const QList<Field> &fieldsOf(const QMetaObject &type)
{
    static QReadWriteLock lock;
    static QHash<const QMetaObject *, QList<Field>> known;
    {
        QReadLocker reading(&lock);
        const auto it = known.constFind(&type);
        if (it != known.cend())
            return *it;
    }
    QList<Field> fields;
    for (int i = type.propertyOffset(); i < type.propertyCount(); ++i) {
        const QMetaProperty property = type.property(i);
        const QString name = QString::fromLatin1(property.name());
        const int id = property.metaType().id();
        Q_ASSERT_X(id == QMetaType::LongLong || id == QMetaType::Double || id == QMetaType::QString,
                   "RowRecord", "fields are qint64, double or QString");
        fields.append({property, name, snakeCase(name), id});
    }
    QWriteLocker writing(&lock);
    return *known.insert(&type, fields);
}

} // namespace

namespace rowrecord {

QString toString(const QMetaObject &type, const void *row)
{
    RowText text(QString::fromLatin1(type.className()));
    for (const Field &field : fieldsOf(type)) {
        const QVariant value = field.property.readOnGadget(row);
        switch (field.type) {
        case QMetaType::LongLong: text.field(field.name, value.toLongLong()); break;
        case QMetaType::Double: text.field(field.name, value.toDouble()); break;
        default: text.field(field.name, value.toString());
        }
    }
    return text.toString();
}

QString toJson(const QMetaObject &type, const void *row)
{
    JsonObjectText json;
    for (const Field &field : fieldsOf(type)) {
        const QVariant value = field.property.readOnGadget(row);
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
    for (const Field &field : fieldsOf(type))
        values.append({field.column, field.property.readOnGadget(row)});
    return values;
}

size_t hash(const QMetaObject &type, const void *row, size_t seed)
{
    const auto combine = [&seed](size_t h) { seed ^= h + 0x9e3779b9 + (seed << 6) + (seed >> 2); };
    for (const Field &field : fieldsOf(type)) {
        const QVariant value = field.property.readOnGadget(row);
        switch (field.type) {
        case QMetaType::LongLong: combine(qHash(value.toLongLong())); break;
        case QMetaType::Double: combine(qHash(value.toDouble())); break;
        default: combine(qHash(value.toString()));
        }
    }
    return seed;
}

void read(const QMetaObject &type, void *row, const SqlRow &sqlRow)
{
    for (const Field &field : fieldsOf(type)) {
        switch (field.type) {
        case QMetaType::LongLong: field.property.writeOnGadget(row, sqlRow.integer(field.column)); break;
        case QMetaType::Double: field.property.writeOnGadget(row, sqlRow.real(field.column)); break;
        default: field.property.writeOnGadget(row, sqlRow.text(field.column));
        }
    }
}

void fromJson(const QMetaObject &type, void *row, const QJsonObject &json)
{
    for (const Field &field : fieldsOf(type)) {
        switch (field.type) {
        case QMetaType::LongLong: field.property.writeOnGadget(row, rowjson::integer(json, field.name)); break;
        case QMetaType::Double: field.property.writeOnGadget(row, rowjson::real(json, field.name)); break;
        default: field.property.writeOnGadget(row, rowjson::text(json, field.name));
        }
    }
}

} // namespace rowrecord

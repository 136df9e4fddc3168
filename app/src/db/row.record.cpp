/*
 * Converts records to and from SQL rows by walking their property fields. columnNames flattens a
 * type into a list of names; columns and read then walk the same fields and pair them with that
 * list by position. All three walks must therefore visit plain fields in the same order.
 */
#include "row.record.h"

#include "sql.row.h"

namespace {

using wirerecord::Field;

QString snakeCase(const QString &camel)
{
    QString snake;
    for (const QChar c : camel) {
        // Each capital gets its own underscore: itemId becomes item_id, but itemID would become
        // item_i_d.
        if (c.isUpper())
            snake += u'_' + c.toLower();
        else
            snake += c;
    }
    return snake;
}

template<typename Fields>
void addColumnNames(QStringList &names, const Fields &fields)
{
    for (const Field &field : fields) {
        // A nested record's own name is dropped and its inner fields take its place, so their
        // names must not clash with the outer ones.
        if (field.inner.empty())
            names << snakeCase(field.name);
        else
            addColumnNames(names, field.inner);
    }
}

// Sets every plain field to valueOf(field), a schedule's in its place.
template<typename Fields, typename ValueOf>
void fill(const Fields &fields, void *record, const ValueOf &valueOf)
{
    for (const Field &field : fields) {
        if (field.inner.empty()) {
            field.property.writeOnGadget(record, valueOf(field));
        } else {
            // The nested record is filled as a separate value and then written back whole; without
            // the final write the outer record would keep its old one.
            QVariant nested(field.property.metaType());
            fill(field.inner, nested.data(), valueOf);
            field.property.writeOnGadget(record, nested);
        }
    }
}

} // namespace

namespace rowrecord {

QStringList columnNames(const QMetaObject &type)
{
    QStringList names;
    addColumnNames(names, wirerecord::fieldsOf(type));
    return names;
}

ColumnValues columns(const QMetaObject &type, const QStringList &names, const void *record)
{
    ColumnValues values;
    values.reserve(names.size());
    // Counts plain fields only, so names must be the list columnNames gave for this very type.
    qsizetype next = 0;
    wirerecord::forEachValue(wirerecord::fieldsOf(type), record,
                             [&](const Field &, const QVariant &value) { values.append({names.at(next++), value}); });
    return values;
}

void read(const QMetaObject &type, const QStringList &names, void *record, const SqlRow &row)
{
    qsizetype next = 0;
    // Relies on fill calling this once per plain field, in order, since each call moves on to the
    // next name.
    fill(wirerecord::fieldsOf(type), record, [&](const Field &field) -> QVariant {
        const QString &column = names.at(next++);
        // Types other than these two are read as text, so a field of a new numeric type needs its
        // own case to be read as a number.
        switch (field.type) {
        case QMetaType::LongLong: return row.integer(column);
        case QMetaType::Double: return row.real(column);
        default: return row.text(column);
        }
    });
}

} // namespace rowrecord

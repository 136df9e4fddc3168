#pragma once

#include "grade.event.h"
#include "records.h"

#include <QByteArray>
#include <QStringView>

// The camelCase answer forms the application reads, written straight into
// compact JSON. A list of 10,000 practice entries built as QJsonObjects
// first spent most of its time making and walking that tree. Members come
// in the order QJsonDocument writes them (sorted by name) and strings are
// escaped as it escapes them, so the bytes are the same as through it.
namespace WireJson {

void write(QByteArray &out, const Tag &tag);
void write(QByteArray &out, const Item &item);
void write(QByteArray &out, const ItemWithTags &itemWithTags);
void write(QByteArray &out, const Practice &practice);
void write(QByteArray &out, const PracticeWithItem &entry);
void write(QByteArray &out, const User &user);
// As "practice/Grade" takes them.
void write(QByteArray &out, const RecallDetail &detail);
void write(QByteArray &out, const GradeEvent &event);

// A JSON string: quotes, backslashes and control characters escaped, the
// rest as UTF-8 (a lone surrogate as \uXXXX).
void writeString(QByteArray &out, QStringView text);

// Integers in full, other numbers in their shortest exact form.
void writeNumber(QByteArray &out, qint64 number);
void writeNumber(QByteArray &out, double number);

template<typename Record>
QByteArray toJson(const Record &record)
{
    QByteArray out;
    write(out, record);
    return out;
}

template<typename Record>
void write(QByteArray &out, const QList<Record> &records)
{
    out += '[';
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += ',';
        write(out, records.at(i));
    }
    out += ']';
}

template<typename Record>
QByteArray toJsonArray(const QList<Record> &records)
{
    QByteArray out;
    write(out, records);
    return out;
}

} // namespace WireJson

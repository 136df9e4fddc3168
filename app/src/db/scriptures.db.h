#pragma once

#include "table.info.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class SqlRow;

// A row of `scriptures`: a cached passage in one Bible version. The verse
// numbers are stored joined with "," and the verse texts with "###".
class Scripture
{
public:
    Scripture() = default;
    Scripture(QString reference, QString version, QString title, QString verseNumbers, QString verses);
    // Joins the lists the way the row stores them.
    static Scripture fromLists(QString reference, QString version, QString title,
                               const QStringList &verseNumbers, const QStringList &verses);

    const QString &reference() const { return m_reference; }
    const QString &version() const { return m_version; }
    const QString &title() const { return m_title; }
    const QString &verseNumbers() const { return m_verseNumbers; }
    const QString &verses() const { return m_verses; }
    // Splits the stored texts back into lists; a text that held a separator
    // comes back as several entries.
    QStringList verseNumberList() const;
    QStringList verseList() const;

    QString toString() const;
    QJsonObject toJson() const;
    ColumnValues columns() const;

    friend bool operator==(const Scripture &, const Scripture &) = default;

private:
    QString m_reference;
    QString m_version;
    QString m_title;
    QString m_verseNumbers;
    QString m_verses;
};

size_t qHash(const Scripture &scripture, size_t seed = 0);

// The `scriptures` table.
class Scriptures
{
public:
    static const TableInfo &info();
    static Scripture read(const SqlRow &row);
};

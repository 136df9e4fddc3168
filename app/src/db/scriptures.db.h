#pragma once

#include "row.record.h"
#include "table.info.h"

#include <QString>
#include <QStringList>

// A row of `scriptures`: a cached passage in one Bible version. The verse
// numbers are stored joined with "," and the verse texts with "###".
class Scripture : public RowRecord<Scripture>
{
    Q_GADGET
    Q_PROPERTY(QString reference MEMBER m_reference)
    Q_PROPERTY(QString version MEMBER m_version)
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(QString verseNumbers MEMBER m_verseNumbers)
    Q_PROPERTY(QString verses MEMBER m_verses)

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

    friend bool operator==(const Scripture &, const Scripture &) = default;

private:
    QString m_reference;
    QString m_version;
    QString m_title;
    QString m_verseNumbers;
    QString m_verses;
};

// The `scriptures` table.
class Scriptures
{
public:
    static const TableInfo &info();
    static Scripture read(const SqlRow &row) { return Scripture::read(row); }
};

#include "scriptures.db.h"

#include "row.text.h"
#include "sql.row.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace {
const QString verseNumberSeparator = u","_s;
const QString verseSeparator = u"###"_s;
} // namespace

Scripture::Scripture(QString reference, QString version, QString title, QString verseNumbers, QString verses)
    : m_reference(std::move(reference))
    , m_version(std::move(version))
    , m_title(std::move(title))
    , m_verseNumbers(std::move(verseNumbers))
    , m_verses(std::move(verses))
{
}

namespace {

// An empty list is stored as the empty text: the columns are NOT NULL, and a
// null QString would be bound as NULL.
QString joined(const QStringList &parts, const QString &separator)
{
    return parts.isEmpty() ? u""_s : parts.join(separator);
}

} // namespace

Scripture Scripture::fromLists(QString reference, QString version, QString title,
                               const QStringList &verseNumbers, const QStringList &verses)
{
    return Scripture(std::move(reference), std::move(version), std::move(title),
                     joined(verseNumbers, verseNumberSeparator), joined(verses, verseSeparator));
}

QStringList Scripture::verseNumberList() const
{
    return m_verseNumbers.split(verseNumberSeparator);
}

QStringList Scripture::verseList() const
{
    return m_verses.split(verseSeparator);
}

QString Scripture::toString() const
{
    return RowText(u"Scripture"_s)
        .field(u"reference"_s, m_reference)
        .field(u"version"_s, m_version)
        .field(u"title"_s, m_title)
        .field(u"verseNumbers"_s, m_verseNumbers)
        .field(u"verses"_s, m_verses)
        .toString();
}

QJsonObject Scripture::toJson() const
{
    return {{u"reference"_s, m_reference},
            {u"version"_s, m_version},
            {u"title"_s, m_title},
            {u"verseNumbers"_s, m_verseNumbers},
            {u"verses"_s, m_verses}};
}

ColumnValues Scripture::columns() const
{
    return {{u"reference"_s, m_reference},
            {u"version"_s, m_version},
            {u"title"_s, m_title},
            {u"verse_numbers"_s, m_verseNumbers},
            {u"verses"_s, m_verses}};
}

size_t qHash(const Scripture &scripture, size_t seed)
{
    return qHashMulti(seed, scripture.reference(), scripture.version(), scripture.title(),
                      scripture.verseNumbers(), scripture.verses());
}

const TableInfo &Scriptures::info()
{
    static const TableInfo table{
        u"scriptures"_s,
        u"CREATE TABLE IF NOT EXISTS scriptures ("
        "reference TEXT NOT NULL, "
        "version TEXT NOT NULL, "
        "title TEXT NOT NULL, "
        "verse_numbers TEXT NOT NULL, "
        "verses TEXT NOT NULL, "
        "PRIMARY KEY (reference, version))"_s,
        {{u"reference"_s, u"reference"_s},
         {u"version"_s, u"version"_s},
         {u"title"_s, u"title"_s},
         {u"verse_numbers"_s, u"verseNumbers"_s},
         {u"verses"_s, u"verses"_s}}};
    return table;
}

Scripture Scriptures::read(const SqlRow &row)
{
    return Scripture(row.text(u"reference"_s), row.text(u"version"_s), row.text(u"title"_s),
                     row.text(u"verse_numbers"_s), row.text(u"verses"_s));
}

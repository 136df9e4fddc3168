/*
 * Turns a passage's verse lists into the two joined texts its row holds and back again, and
 * describes the table for creating it and checking writes. Joining and splitting share the
 * separators below, so both directions must change together.
 */
#include "scriptures.db.h"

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

// Verse numbers 1, 2 and 3 are stored as "1,2,3", and their texts as one string with "###" between
// them.
Scripture Scripture::fromLists(QString reference, QString version, QString title,
                               const QStringList &verseNumbers, const QStringList &verses)
{
    return Scripture(std::move(reference), std::move(version), std::move(title),
                     verseNumbers.join(verseNumberSeparator), verses.join(verseSeparator));
}

// An empty stored text splits into one empty entry, not into an empty list.
QStringList Scripture::verseNumberList() const
{
    return m_verseNumbers.split(verseNumberSeparator);
}

QStringList Scripture::verseList() const
{
    return m_verses.split(verseSeparator);
}

const TableInfo &Scriptures::info()
{
    // Built on the first call and shared afterwards. A column added to the SQL also belongs in the
    // list below it, or checkIntegrity rejects writes that name it.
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

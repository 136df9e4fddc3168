/*
 * Reads typed text as a Bible passage with a version, then gives its wording, a new item for it
 * and the test for an existing one.
 */
#include "quick.add.h"

#include "screens/browse/tag.selector.h"

#include <QDateTime>
#include <algorithm>

std::optional<QuickAdd> QuickAdd::of(const QString &typed)
{
    const PassageReading reading = PassageReading::of(typed);
    if (!reading.reference)
        return std::nullopt;
    QuickAdd passage;
    passage.m_reference = reading.reference->text();
    passage.m_version = reading.reference->version.isEmpty() ? defaultVersion : reading.reference->version;
    return passage;
}

QString QuickAdd::name() const
{
    return m_reference + QStringLiteral(" (") + m_version + QLatin1Char(')');
}

QString QuickAdd::label() const
{
    return QStringLiteral("Add ") + name() + QStringLiteral(" to practice");
}

ItemWithTags QuickAdd::item(const QList<Tag> &known) const
{
    const auto bible = std::find_if(known.cbegin(), known.cend(), isBibleTag);
    const Tag tag = bible != known.cend() ? *bible : TagSelector::newTag(QStringLiteral("Bible"));
    // The reference goes in as title and the version as content, the two values isItem() compares,
    // so both places must change together.
    const Item item(0, m_reference, m_version, QDateTime::currentDateTime().toString(Qt::ISODate), 0);
    return ItemWithTags{item, {tag}, std::nullopt, std::nullopt};
}

bool QuickAdd::isItem(const Item &item) const
{
    // Case is ignored for the version only: "kjv" matches "KJV", but the reference must be
    // identical.
    return item.title() == m_reference && item.content().compare(m_version, Qt::CaseInsensitive) == 0;
}

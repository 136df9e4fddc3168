/*
 * Keeps an item's tags as variants for the chips and turns the index of a pressed chip into a move
 * to that tag's screen.
 */
#include "item.tags.widget.h"

#include "services/nav.service.h"

void ItemTagsWidget::setTags(const QVariantList &tags)
{
    if (m_tags == tags)
        return;
    m_tags = tags;
    Q_EMIT tagsChanged();
}

void ItemTagsWidget::press(int index) const
{
    // Indices outside the list do nothing, as at() needs a valid one.
    if (index < 0 || index >= m_tags.size())
        return;
    const Tag tag = m_tags.at(index).value<Tag>();
    if (m_currentTagId != 0 && tag.id() == m_currentTagId)
        return;
    NavService::g().toBrowseTag(tag);
}

QVariantList ItemTagsWidget::toVariantList(const QList<Tag> &tags)
{
    QVariantList list;
    for (const Tag &tag : tags)
        list.append(QVariant::fromValue(tag));
    return list;
}

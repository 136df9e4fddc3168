/*
 * Serves practice entries as list rows, pairing two parallel lists: the items and, when one was
 * given, their schedule. A row's title, id, tags and missing-text flag come from the item, its
 * chips and recall figure from the schedule. Both lists are replaced together and shrink together,
 * because the row number is the only link between them.
 */
#include "practice.items.model.h"

#include "screens/item/item.tags.widget.h"

#include <algorithm>

int PracticeItemsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PracticeItemsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ItemWithTags &entry = m_items.at(index.row());
    switch (role) {
    case TitleRole:
        return displayTitle(entry);
    case ItemIdRole:
        return entry.item.id();
    case TagsRole:
        return ItemTagsWidget::toVariantList(entry.tags);
    case TextMissingRole:
        // A passage is held as its version code (the rule of ScriptureHelper).
        return !entry.scripture && entry.item.content().size() <= 10
            && std::any_of(entry.tags.cbegin(), entry.tags.cend(), isBibleTag);
    default:
        break;
    }
    // QList::value gives a default entry when the index is out of range, so a list set without a
    // schedule yields empty strings here.
    const PracticeRowSchedule schedule = m_schedule.value(index.row());
    switch (role) {
    case DueChipRole:
        return schedule.chip;
    case DueKindRole:
        return schedule.dueKind;
    case LastModeIconRole:
        return schedule.lastModeIcon;
    case LastModeLabelRole:
        return schedule.lastModeLabel;
    case RecallNowRole:
        return schedule.recallNow;
    default:
        return {};
    }
}

QHash<int, QByteArray> PracticeItemsModel::roleNames() const
{
    return {{TitleRole, "title"},
            {ItemIdRole, "itemId"},
            {TagsRole, "tags"},
            {TextMissingRole, "textMissing"},
            {DueChipRole, "dueChip"},
            {DueKindRole, "dueKind"},
            {LastModeIconRole, "lastModeIcon"},
            {LastModeLabelRole, "lastModeLabel"},
            {RecallNowRole, "recallNow"}};
}

void PracticeItemsModel::setItems(QList<ItemWithTags> items, QList<PracticeRowSchedule> schedule)
{
    Q_ASSERT(schedule.isEmpty() || schedule.size() == items.size());
    // Stored before the rows are replaced, so a view reading the new rows back finds the schedule
    // that belongs to them.
    m_schedule = std::move(schedule);
    resetRows(m_items, std::move(items));
}

void PracticeItemsModel::removeItem(qint64 itemId)
{
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [itemId](const ItemWithTags &i) { return i.item.id() == itemId; });
    if (found == m_items.cend())
        return;
    // Worked out before the removal, which invalidates the iterator.
    const int row = int(found - m_items.cbegin());
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    // Without this, removing row 2 would leave row 3's item showing the chips of the item just
    // removed. An empty schedule has nothing to drop.
    if (row < m_schedule.size())
        m_schedule.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

QString PracticeItemsModel::displayTitle(const ItemWithTags &itemWithTags)
{
    return itemWithTags.scripture ? itemWithTags.scripture->title : itemWithTags.item.title();
}

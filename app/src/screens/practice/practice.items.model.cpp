#include "practice.items.model.h"

#include "screens/item/item.tags.widget.h"

int PracticeItemsModel::rowCount(const QModelIndex &parent) const
{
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
    default:
        break;
    }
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
    default:
        return {};
    }
}

QHash<int, QByteArray> PracticeItemsModel::roleNames() const
{
    return {{TitleRole, "title"},
            {ItemIdRole, "itemId"},
            {TagsRole, "tags"},
            {DueChipRole, "dueChip"},
            {DueKindRole, "dueKind"},
            {LastModeIconRole, "lastModeIcon"},
            {LastModeLabelRole, "lastModeLabel"}};
}

void PracticeItemsModel::setItems(QList<ItemWithTags> items, QList<PracticeRowSchedule> schedule)
{
    Q_ASSERT(schedule.isEmpty() || schedule.size() == items.size());
    m_schedule = std::move(schedule);
    resetRows(m_items, std::move(items));
}

void PracticeItemsModel::removeAt(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    if (row < m_schedule.size())
        m_schedule.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

QString PracticeItemsModel::displayTitle(const ItemWithTags &itemWithTags)
{
    return itemWithTags.scripture ? itemWithTags.scripture->title : itemWithTags.item.title();
}

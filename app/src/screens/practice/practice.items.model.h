#pragma once

#include "http/practice.with.item.with.tags.h"
#include "models/loading.list.model.h"

#include <QtQml/qqmlregistration.h>

// What a practice list row shows of its schedule; empty in browse lists.
struct PracticeRowSchedule
{
    QString chip;     // "Overdue 4 days", "Due today", "New", "Tomorrow", "In 6 days"
    QString dueKind;  // overdue, dueToday, new or later: the chip's colour
    QString lastModeIcon;
    QString lastModeLabel;
    QString recallNow; // "Recall now ≈ 86 %" under the adaptive schedule

    friend bool operator==(const PracticeRowSchedule &, const PracticeRowSchedule &) = default;
};

// The practice list as the Practice tab shows it: one row per entry.
class PracticeItemsModel : public LoadingListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the practice list screen")

public:
    // textMissing: a passage whose text could not be fetched.
    enum Role {
        TitleRole = Qt::UserRole + 1,
        ItemIdRole,
        TagsRole,
        TextMissingRole,
        DueChipRole,
        DueKindRole,
        LastModeIconRole,
        LastModeLabelRole,
        RecallNowRole
    };

    using LoadingListModel::LoadingListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ItemWithTags> &items() const { return m_items; }
    void setItems(QList<ItemWithTags> items) { setItems(std::move(items), {}); }
    // `schedule` is row for row, or empty.
    void setItems(QList<ItemWithTags> items, QList<PracticeRowSchedule> schedule);
    // The row of the item, wherever it is now; none when it is gone already.
    void removeItem(qint64 itemId);
    using LoadingListModel::setLoading;

    // The scripture title when the passage is resolved, else the item's own.
    static QString displayTitle(const ItemWithTags &itemWithTags);

private:
    QList<ItemWithTags> m_items;
    QList<PracticeRowSchedule> m_schedule;
};

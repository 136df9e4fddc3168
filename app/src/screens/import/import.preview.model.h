#pragma once

#include "http/item.with.tags.h"
#include "import.rows.h"
#include "models/loading.list.model.h"

#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Every line of a list to import with what it becomes ("Romans 8:28 (KJV)",
// "“Grace” — 2 tags") or why it cannot be added, and whether it is added
// yet. Lines already on the user's list, or repeating an earlier line, are
// shown and left out.
class ImportPreviewModel : public LoadingListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the import screen")

public:
    // ready: to add; problem: cannot be read; onList: on the user's list
    // already; repeated: the same as an earlier line; added: on the list now;
    // failed: its batch was not added (it can be added again).
    enum class Status { ready, problem, onList, repeated, added, failed };
    Q_ENUM(Status)

    enum Role { LineRole = Qt::UserRole + 1, OutcomeRole, NoteRole, StatusRole, DescriptionRole };

    // What the lines are read against.
    struct Context
    {
        QSet<QString> onList; // listKey of every item on the user's list
        QStringList servedVersions; // codes; empty while unknown
        QString version; // for passages that name none
    };

    using LoadingListModel::LoadingListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // New lines, none added yet.
    void setRows(QList<ImportRow> rows);
    // Reads every line not added yet again: another version chosen, the
    // list or the served versions known.
    void setContext(Context context);
    const Context &context() const { return m_context; }

    // The rows that can be added now (ready or failed before), in order.
    QList<int> addable() const;
    const ItemWithTags &itemAt(int row) const { return m_entries.at(row).item; }
    int lineAt(int row) const { return m_entries.at(row).row.line; }
    void markAdded(const QList<int> &rows);
    void markFailed(const QList<int> &rows);

    qsizetype count(Status status) const;
    // A passage names no version, so the chosen one is used.
    bool needsVersion() const;

    // The same item whether it is on the list or in a file: a passage by its
    // canonical reference and version, a text by its title and words.
    static QString listKey(const ItemWithTags &itemWithTags);

private:
    struct Entry
    {
        ImportRow row;
        Status status = Status::problem;
        QString outcome;
        QString note;
        ItemWithTags item;
    };

    Entry entryOf(const ImportRow &row) const;
    void refresh();

    QList<Entry> m_entries;
    Context m_context;
};

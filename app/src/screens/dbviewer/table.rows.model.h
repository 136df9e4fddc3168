/*
 * Serves table rows to QML as a flat list in which a whole row travels as one string list under
 * the role "cells". Column names are not known here. setRows() replaces the entire contents
 * through the base model's resetRows().
 */
#pragma once

#include "models/loading.list.model.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The rows of one table, each as its cells' texts.
class TableRowsModel : public LoadingListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the database viewer")

public:
    enum Role { CellsRole = Qt::UserRole + 1 };

    using LoadingListModel::LoadingListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Must come before at(), which requires a row in range; a bad index or another role gives
        // an empty value.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != CellsRole)
            return {};
        return m_rows.at(index.row());
    }
    QHash<int, QByteArray> roleNames() const override { return {{CellsRole, "cells"}}; }

    QStringList cells(int row) const { return m_rows.at(row); }
    void setRows(QList<QStringList> rows) { resetRows(m_rows, std::move(rows)); }
    using LoadingListModel::setLoading;

private:
    QList<QStringList> m_rows;
};

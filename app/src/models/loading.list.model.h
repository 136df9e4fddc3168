#pragma once

#include <QAbstractListModel>

// Base of the list models shown in QML: rows with roles, plus a loading flag
// the view shows as a progress indicator.
class LoadingListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    bool loading() const { return m_loading; }
    int count() const { return rowCount(); }

Q_SIGNALS:
    void loadingChanged();
    void countChanged();

protected:
    void setLoading(bool loading)
    {
        if (m_loading == loading)
            return;
        m_loading = loading;
        Q_EMIT loadingChanged();
    }
    // Replaces every row in one reset; for whole-list reloads.
    template<typename List, typename Rows>
    void resetRows(List &target, Rows rows)
    {
        const int before = int(target.size());
        beginResetModel();
        target = std::move(rows);
        endResetModel();
        if (before != int(target.size()))
            Q_EMIT countChanged();
    }

private:
    bool m_loading = false;
};

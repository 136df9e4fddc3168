/*
 * Feeds the unplaced tiles to the view as a flat list. Whether a tile is correct or hinted is not
 * stored but worked out from the expected word and the hint flag, so the setters of those two must
 * announce the changed roles for the rows.
 */
#include "rearrange.tiles.model.h"

int RearrangeTilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RearrangeTilesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case WordRole:
        return m_words.at(index.row());
    case CorrectRole:
        return isCorrect(index.row());
    case HighlightedRole:
        return isHighlighted(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> RearrangeTilesModel::roleNames() const
{
    return {{WordRole, "word"}, {CorrectRole, "correct"}, {HighlightedRole, "hinted"}};
}

// Exact, case-sensitive comparison; with no expected word no tile is correct.
bool RearrangeTilesModel::isCorrect(int row) const
{
    return m_expected && row >= 0 && row < count() && m_words.at(row) == *m_expected;
}

void RearrangeTilesModel::setWords(QStringList words)
{
    beginResetModel();
    m_words = std::move(words);
    endResetModel();
    Q_EMIT countChanged();
}

void RearrangeTilesModel::removeFirst(const QString &word)
{
    const int row = int(m_words.indexOf(word));
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_words.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void RearrangeTilesModel::setExpected(std::optional<QString> expected)
{
    // In "holy holy" the second word equals the first: no signal is needed, as the remaining tile
    // stays correct.
    if (m_expected == expected)
        return;
    m_expected = std::move(expected);
    allChanged({CorrectRole, HighlightedRole});
}

void RearrangeTilesModel::setShowHint(bool show)
{
    if (m_showHint == show)
        return;
    m_showHint = show;
    allChanged({HighlightedRole});
}

void RearrangeTilesModel::allChanged(const QList<int> &roles)
{
    // An empty list has no valid first and last index to report.
    if (!m_words.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), roles);
}

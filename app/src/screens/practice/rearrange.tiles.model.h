#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The tiles not yet placed, in their shuffled order. A tile is correct when
// its word is the expected one (every tile with that text is), and
// highlighted when it is correct while the hint shows.
class RearrangeTilesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the rearrange screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Roles "word", "correct" and "hinted" (a button already has "highlighted").
    enum Role { WordRole = Qt::UserRole + 1, CorrectRole, HighlightedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_words.size()); }
    const QStringList &words() const { return m_words; }
    QString wordAt(int row) const { return m_words.value(row); }
    bool isCorrect(int row) const;
    bool isHighlighted(int row) const { return m_showHint && isCorrect(row); }

    void setWords(QStringList words);
    // Removes the first tile with this word; with duplicates any of them
    // would do, since they look the same.
    void removeFirst(const QString &word);
    void setExpected(std::optional<QString> expected);
    void setShowHint(bool show);

Q_SIGNALS:
    void countChanged();

private:
    void allChanged(const QList<int> &roles);

    QStringList m_words;
    std::optional<QString> m_expected;
    bool m_showHint = false;
};

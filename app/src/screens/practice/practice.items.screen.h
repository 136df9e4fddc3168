#pragma once

#include "navigation/screen.h"
#include "practice.items.model.h"

#include <QCoroTask>

// The Practice tab: the user's practice list, rebuilt from the practice
// service whenever it changes.
class PracticeItemsScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tab of the root screen")
    Q_PROPERTY(PracticeItemsModel *items READ items CONSTANT)
    // Empty when the list loaded; else what the user sees instead.
    Q_PROPERTY(QString loadProblem READ loadProblem NOTIFY loadProblemChanged)

public:
    PracticeItemsScreen();

    PracticeItemsModel *items() { return &m_items; }

    // Opens the mode choice for the row.
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void removeFromPractice(int row);
    Q_INVOKABLE void editPracticeItem(int row);
    QString loadProblem() const;
    Q_INVOKABLE void retryLoad();

Q_SIGNALS:
    void loadProblemChanged();

private:
    QCoro::Task<> reload();
    QCoro::Task<> runAction(int action, int row);

    PracticeItemsModel m_items;
};

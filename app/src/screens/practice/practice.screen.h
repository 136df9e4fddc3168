#pragma once

#include "http/item.with.tags.h"
#include "navigation/screen.h"

#include <QVariantList>

// The mode choice for one item ("/practiceScreen").
class PracticeScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList modes READ modes CONSTANT)

public:
    explicit PracticeScreen(ItemWithTags itemWithTags);

    QString title() const;
    // Each mode as {label, grade, icon}, in mode order.
    QVariantList modes() const;
    const ItemWithTags &itemWithTags() const { return m_itemWithTags; }

    Q_INVOKABLE void _onModeSelected(int mode);
    // The back arrow: to the root screen when this screen was reached from
    // another mode choice (the editor replacing itself), else one screen back.
    Q_INVOKABLE void goBack();

private:
    ItemWithTags m_itemWithTags;
};

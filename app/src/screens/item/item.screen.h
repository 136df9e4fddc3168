#pragma once

#include "http/item.with.tags.h"
#include "navigation/screen.h"

#include <QCoroTask>
#include <QVariantList>

// One shared item opened from a tag: its tags, its text, and the way onto the
// practice list or on to other items of its first tag.
class ItemScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the route table")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList tags READ tags CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    // Empty when the item has no notice.
    Q_PROPERTY(QString copyright READ copyright CONSTANT)

public:
    explicit ItemScreen(ItemWithTags itemWithTags);

    const ItemWithTags &itemWithTags() const { return m_itemWithTags; }
    QString title() const;
    QVariantList tags() const;
    QString content() const { return m_itemWithTags.content(); }
    QString copyright() const { return m_itemWithTags.copyright.value_or(QString()); }

    // Under the spinner: onto the practice list, then its mode choice.
    Q_INVOKABLE void addToPractice() { _addToPractice(); }
    // The first tag's screen in the Browse tab; nothing without tags.
    Q_INVOKABLE void considerOthers();

private:
    // An item already practised opens its mode choice above this screen.
    QCoro::Task<> _checkIfItemInDatabase();
    QCoro::Task<> _addToPractice();

    ItemWithTags m_itemWithTags;
};

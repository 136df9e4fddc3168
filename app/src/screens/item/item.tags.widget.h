#pragma once

#include "db/tags.db.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// An item's tags as chips that lead to the tag's screen in the Browse tab;
// the chip of the tag whose screen shows them does nothing.
class ItemTagsWidget : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList tags READ tags WRITE setTags NOTIFY tagsChanged)
    // The id of the tag whose screen shows the chips; 0 for none.
    Q_PROPERTY(qint64 currentTagId MEMBER m_currentTagId NOTIFY tagsChanged)

public:
    using QObject::QObject;

    QVariantList tags() const { return m_tags; }
    void setTags(const QVariantList &tags);

    Q_INVOKABLE void press(int index) const;

    static QVariantList toVariantList(const QList<Tag> &tags);

Q_SIGNALS:
    void tagsChanged();

private:
    QVariantList m_tags;
    qint64 m_currentTagId = 0;
};

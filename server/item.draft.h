#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// An item as a client sends it to "item/Create" or "item/Update"
// ({"Item": {...}, "Tags": [...]}), checked but not yet stored.
struct ItemDraft
{
    struct TagRef
    {
        qint64 id = 0; // 0: find by title or create
        QString title;
    };

    std::optional<qint64> id; // the item to update; ignored on create
    QString title;
    QString content;
    QList<TagRef> tags;

    static constexpr qsizetype maxTitleLength = 100;

    // Throws HttpError 400 naming the first member that is missing, of the
    // wrong type or out of bounds.
    static ItemDraft fromJson(const QJsonObject &body);

    // A JSON array of 1 to maxItems of what fromJson takes. A bad element's
    // reason names it, counting from 1 ("item 3: …"); more than maxItems
    // is HttpError 413.
    static QList<ItemDraft> listFromJson(const QJsonValue &body, qsizetype maxItems);

    // "item 3", for the reasons of a list's elements; index from 0.
    static QString nameInList(qsizetype index);
};

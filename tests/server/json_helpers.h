#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Small conveniences for reading and writing the bodies of server tests.

inline QByteArray toJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QJsonObject jsonObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

inline QJsonArray jsonArray(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).array();
}

// The reason the server gives with an error: its body is {"error": "…"}.
inline QString errorReason(const QByteArray &body)
{
    return jsonObject(body).value("error").toString();
}

// An "item/Create" or "item/Update" body as the application writes it:
// PascalCase members, tags given by id (0 for a new one) and title.
inline QByteArray itemBody(qint64 id, const QString &title, const QString &content,
                           const QList<QPair<qint64, QString>> &tags)
{
    QJsonArray tagArray;
    for (const auto &[tagId, tagTitle] : tags)
        tagArray.append(QJsonObject{{"Id", tagId}, {"Title", tagTitle}, {"LastChange", ""},
                                    {"ChangedBy", 0}, {"Count", 0}, {"CreatedBy", 0}});
    return toJson({{"Item", QJsonObject{{"Id", id}, {"Title", title}, {"Content", content}, {"LastChange", ""},
                                         {"ChangedBy", 0}, {"CreatedBy", 0}}},
                   {"Tags", tagArray}});
}

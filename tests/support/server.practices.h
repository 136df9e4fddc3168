#pragma once

#include "test_server.h"

#include "http/practice.with.item.with.tags.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <optional>

// The signed-in user's practice list as the server holds it.
inline QList<PracticeWithItemWithTags> serverPracticeList(const TestServer &server, const QNetworkCookie &cookie)
{
    const TestServer::Reply reply = server.request("GET", QStringLiteral("practice/Get"), {}, cookie);
    QList<PracticeWithItemWithTags> list;
    for (const QJsonValue &value : QJsonDocument::fromJson(reply.body).array())
        list.append(PracticeWithItemWithTags::fromJson(value.toObject()));
    return list;
}

// The server's schedule of one item on that list; none when it is not listed.
inline std::optional<Practice> serverPracticeOf(const TestServer &server, const QNetworkCookie &cookie, qint64 itemId)
{
    for (const PracticeWithItemWithTags &entry : serverPracticeList(server, cookie)) {
        if (entry.practice.itemId() == itemId)
            return entry.practice;
    }
    return std::nullopt;
}

// A stored time stamp `days` before now.
inline QString daysAgo(double days)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(-days * 86400)).toString(Qt::ISODateWithMs);
}

// A "practice/Update" body giving an item that schedule.
inline QByteArray scheduleRow(qint64 itemId, qint64 grade, qint64 interval, const QString &lastChange)
{
    return QJsonDocument(QJsonObject{{"userId", 0}, {"itemId", itemId}, {"grade", grade}, {"interval", interval},
                                     {"repetition", 2}, {"ease", 2.5}, {"lastChange", lastChange}})
        .toJson(QJsonDocument::Compact);
}

// The first `count` distinct items of the library, tag by tag.
inline QList<qint64> libraryItemIds(const TestServer &server, const QNetworkCookie &cookie, qsizetype count)
{
    QList<qint64> ids;
    const QJsonArray tags = QJsonDocument::fromJson(server.request("GET", QStringLiteral("tag/get"), {}, cookie).body).array();
    for (const QJsonValue &tag : tags) {
        const QJsonArray items = QJsonDocument::fromJson(
            server.request("GET", QStringLiteral("item/getByTag/%1").arg(tag[QStringLiteral("id")].toInteger()), {}, cookie)
                .body).array();
        for (const QJsonValue &entry : items) {
            const qint64 id = entry[QStringLiteral("item")][QStringLiteral("id")].toInteger();
            if (ids.size() < count && !ids.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

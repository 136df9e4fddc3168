#pragma once

#include "test_server.h"

#include "http/practice.with.item.with.tags.h"

#include <QJsonArray>
#include <QJsonDocument>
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

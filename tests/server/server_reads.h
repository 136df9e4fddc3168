#pragma once

#include "json_helpers.h"
#include "test_server.h"

#include <QDebug>
#include <QNetworkCookie>

// A GET answered with a JSON array; empty, with the reason in the log, when
// the server refused.
inline QJsonArray get(const TestServer &server, const QString &path, const QNetworkCookie &session)
{
    const auto reply = server.request("GET", path, {}, session);
    if (reply.status != 200)
        qWarning() << path << reply.status << reply.body;
    return jsonArray(reply.body);
}

// The id of the library's tag with this title; 0 when there is none.
inline qint64 tagId(const TestServer &server, const QString &title, const QNetworkCookie &session)
{
    for (const QJsonValue &tag : get(server, "tag/get", session)) {
        if (tag["title"].toString() == title)
            return tag["id"].toInteger();
    }
    return 0;
}

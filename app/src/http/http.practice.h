#pragma once

#include "db/practices.db.h"
#include "http.response.h"
#include "practice.with.item.with.tags.h"

#include <QCoroTask>
#include <QList>

// The signed-in user's practice list on the server.
class HttpPractice
{
public:
    // In the server's order; none when the server did not answer 2xx with a
    // readable list.
    static QCoro::Task<std::optional<QList<PracticeWithItemWithTags>>> load();
    // One change as the outbox keeps it: kind "create" (body: the item id),
    // "update" (body: the schedule's JSON), "undo" (body: the graded schedule
    // to take back; the server restores the one before it) or "delete". The
    // whole answer; a transport failure is status 499 without a body. 401
    // signs out.
    static QCoro::Task<HttpResponse> send(QString kind, qint64 itemId, QString body);
    static QCoro::Task<> create(qint64 itemId);
    // Hands the server an item's schedule after a graded practice, so it
    // outlives the local store's rebuild at the next start; the answer is
    // ignored.
    static QCoro::Task<> update(Practice practice);
    static QCoro::Task<> del(qint64 itemId);
};

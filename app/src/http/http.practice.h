#pragma once

#include "db/outbox.h"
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
    // One waiting change, on the route its kind maps to. The whole answer;
    // a transport failure is status 499 without a body. 401 signs out.
    static QCoro::Task<HttpResponse> send(OutboxEntry entry);
    static QCoro::Task<> create(qint64 itemId);
    static QCoro::Task<> del(qint64 itemId);
};

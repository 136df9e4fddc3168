#pragma once

#include "practice.with.item.with.tags.h"

#include <QCoroTask>
#include <QList>

// The signed-in user's practice list on the server.
class HttpPractice
{
public:
    // In the server's order; empty on any failure.
    static QCoro::Task<QList<PracticeWithItemWithTags>> get();
    static QCoro::Task<> create(qint64 itemId);
    static QCoro::Task<> del(qint64 itemId);
};

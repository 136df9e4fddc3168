#pragma once

#include "db/practices.db.h"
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
    // Hands the server an item's schedule after a graded practice, so it
    // outlives the local store's rebuild at the next start; the answer is
    // ignored.
    static QCoro::Task<> update(Practice practice);
    // Takes back the graded practice `graded` (the row update() sent): the
    // server restores the schedule before it and drops its journal row.
    static QCoro::Task<> undo(Practice graded);
    static QCoro::Task<> del(qint64 itemId);
};

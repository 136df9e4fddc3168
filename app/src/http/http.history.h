#pragma once

#include "db/practicechanges.db.h"

#include <QCoroTask>
#include <QList>

// The signed-in user's journal of graded practices, as far as it loaded.
struct PracticeHistory
{
    QList<PracticeChange> rows; // oldest first
    // Every page came; otherwise `rows` holds the pages before the failure.
    bool complete = false;

    // Reads one "practice/History" page; throws JsonTypeError.
    static QList<PracticeChange> rowsOf(const QJsonObject &page);
};

class HttpHistory
{
public:
    // Page after page of "practice/History"; a failed or unreadable page
    // ends it incomplete, with what came before.
    static QCoro::Task<PracticeHistory> get();
};

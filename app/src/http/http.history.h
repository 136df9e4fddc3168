#pragma once

#include "db/practicechanges.db.h"
#include "grade.event.h"

#include <QCoroTask>
#include <QList>

// One graded practice of the journal with the id of its grade event (empty
// for one journalled without) and what its mode saw of memory.
struct JournalRow
{
    QString eventId;
    PracticeChange change;
    std::optional<double> recall;
    RecallDetail detail;

    friend bool operator==(const JournalRow &, const JournalRow &) = default;
};

// The signed-in user's journal of graded practices, as far as it loaded.
struct PracticeHistory
{
    QList<JournalRow> rows; // oldest first
    // Every page came; otherwise `rows` holds the pages before the failure.
    bool complete = false;

    // Reads one "practice/History" page; throws JsonTypeError.
    static QList<JournalRow> rowsOf(const QJsonObject &page);
    // One row as the server gives it, and as it is kept; throws JsonTypeError.
    static JournalRow rowOf(const QJsonObject &row);
    static QString toJson(const JournalRow &row);
};

class HttpHistory
{
public:
    // Page after page of "practice/History"; a failed or unreadable page
    // ends it incomplete, with what came before.
    static QCoro::Task<PracticeHistory> get();
};

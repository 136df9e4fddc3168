#pragma once

#include "db/outbox.h"
#include "http/http.history.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <optional>

// The user's journal of graded practices as the Stats tab draws it: the
// server's, kept in the state file for when the server cannot give it, with
// the grades still waiting in the outbox on top.
struct PracticeJournal
{
    QList<JournalRow> rows; // oldest first
    // The server's whole journal came just now.
    bool complete = false;
    // When the rows are the kept copy: the time it was taken.
    std::optional<QDateTime> keptAt;

    static QCoro::Task<PracticeJournal> load();
    // The same without the waiting grades: the server's journal, or its kept copy.
    static QCoro::Task<PracticeJournal> served();

    // The practices alone, as the charts count them.
    QList<PracticeChange> changes() const;

    // The rows of a kept copy; a row that cannot be read is left out with a log line.
    static QList<JournalRow> keptRows(const QStringList &texts);

    // Applies the waiting changes in order: a grade adds its row, an undo
    // takes back the row of the event it names.
    static void applyWaiting(QList<JournalRow> &rows, const QList<OutboxEntry> &waiting);
};

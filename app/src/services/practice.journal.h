#pragma once

#include "db/outbox.h"
#include "db/practicechanges.db.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <optional>

// The user's journal of graded practices as the Stats tab draws it: the
// server's, kept in the state file for when the server cannot give it, with
// the grades still waiting in the outbox on top.
struct PracticeJournal
{
    QList<PracticeChange> rows; // oldest first
    // The server's whole journal came just now.
    bool complete = false;
    // When the rows are the kept copy: the time it was taken.
    std::optional<QDateTime> keptAt;

    static QCoro::Task<PracticeJournal> load();

    // Applies the waiting changes in order: a grade adds its row, an undo
    // takes back the row it names.
    static void applyWaiting(QList<PracticeChange> &rows, const QList<OutboxEntry> &waiting);
};

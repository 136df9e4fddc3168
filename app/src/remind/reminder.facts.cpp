/*
 * Works out how many passages are due and how fast the user practises. read() lays the waiting
 * changes over the kept list, counts the review queue, then does the same with the journal to get
 * the pace; text() turns both numbers into one sentence. Without a kept list, or with nothing due,
 * read() ends early and leaves the pace unset.
 */
#include "reminder.facts.h"

#include "db/journal.snapshot.h"
#include "db/known.settings.h"
#include "db/outbox.h"
#include "db/user.store.h"
#include "practice.pace.h"
#include "screens/practice/due.rows.h"
#include "services/list.snapshot.h"
#include "services/practice.journal.h"
#include "services/user.settings.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// The settings the app would fold with offline: the last change still
// waiting, else the document the server last answered.
QJsonObject settingsInForce(QJsonObject known, const QList<OutboxEntry> &waiting)
{
    // Searched from the newest end: with settings A, a grade and settings B waiting, B is taken
    // whole and not merged with `known`.
    for (auto it = waiting.crbegin(); it != waiting.crend(); ++it) {
        if (it->kind == ChangeKind::settings)
            return QJsonDocument::fromJson(it->body.toUtf8()).object();
    }
    return known;
}

} // namespace

QCoro::Task<ReminderFacts> ReminderFacts::read(UserStore &state, ScheduleClock clock)
{
    ReminderFacts facts;
    const QList<OutboxEntry> waiting = co_await Outbox(state).all();
    const QJsonObject known = co_await KnownSettings::read(state);
    // Waiting grades step their schedules as the app steps them.
    const UserSettings settings(settingsInForce(known, waiting));
    std::optional<ListSnapshot::Taken> taken = co_await ListSnapshot::read(state);
    if (!taken)
        co_return facts;
    // Applied before the count, so the queue reflects changes the server has not seen.
    ListSnapshot::applyPending(taken->list, waiting);
    facts.due = int(DueRows::arrange(taken->list, clock).reviewQueue().size());
    if (facts.due == 0)
        co_return facts;

    const std::optional<JournalSnapshotData> kept = co_await JournalSnapshot(state).load();
    QList<JournalRow> rows = kept ? PracticeJournal::keptRows(kept->rows) : QList<JournalRow>();
    PracticeJournal::applyWaiting(rows, waiting);
    QList<QDateTime> practised;
    practised.reserve(rows.size());
    for (const JournalRow &row : std::as_const(rows))
        practised.append(readUtcTimeStamp(row.change.schedule().lastChange));
    facts.secondsPerItem = PracticePace::secondsPerItem(std::move(practised), clock.now);
    co_return facts;
}

QString ReminderFacts::text() const
{
    // 5 due at 72 s each reads "5 passages due — about 6 minutes"; 1 due without a pace counts 60
    // s and reads "1 passage due — about 1 minute".
    const int minutes = PracticePace::minutesFor(due, secondsPerItem);
    return u"%1 %2 due — about %3 %4"_s.arg(due)
        .arg(due == 1 ? u"passage"_s : u"passages"_s)
        .arg(minutes)
        .arg(minutes == 1 ? u"minute"_s : u"minutes"_s);
}

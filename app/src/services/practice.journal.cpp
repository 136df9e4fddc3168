/*
 * Builds the list of graded practices from three sources: the server, the copy kept in the state
 * file, and the changes still in the outbox. served fetches from the server, then either renews
 * the kept copy or falls back to it. load puts the waiting changes on top by replaying them
 * through JournalOnto, which edits the rows in place. Waiting grades are therefore not written
 * into the kept copy.
 */
#include "practice.journal.h"

#include "db/journal.snapshot.h"
#include "db/practices.db.h"
#include "db/user.store.h"
#include "globals/dev.global.h"
#include "http/http.history.h"
#include "http/json.decode.h"
#include "outbox.service.h"
#include "schedule.fold.h"
#include "user.settings.h"
#include "waiting.replay.h"

#include <memory>

namespace {

// Receives the waiting changes one by one and applies them to the caller's list, which it holds by
// reference, so the list must outlive it.
class JournalOnto : public WaitingReplay::Target
{
public:
    explicit JournalOnto(QList<JournalRow> &rows) : m_rows(rows) {}

    void grade(const GradeEvent &event) override
    {
        // The step from the item's last row keeps the row's schedule in line
        // with what the list shows.
        Schedule before;
        // Rows are oldest first, so the search runs from the end. With two waiting grades of one
        // item, the second starts from the row the first has just added; an item without a row
        // starts from a default Schedule.
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            if (m_rows[i].change.itemId() == event.itemId) {
                before = m_rows[i].change.schedule();
                break;
            }
        }
        m_rows.append({event.id,
                       PracticeChange(0, event.itemId, nextSchedule(before, FoldStep::of(event), UserSettings::current())),
                       event.recall, event.detail});
    }
    void undo(const QString &eventId, qint64, const std::optional<Schedule> &) override
    {
        // Removes by event id, so an undo whose event has no row here changes nothing.
        m_rows.removeIf([&](const JournalRow &row) { return row.eventId == eventId; });
    }
    void remove(qint64) override {} // the journal keeps what was practised

private:
    QList<JournalRow> &m_rows;
};

} // namespace

QList<JournalRow> PracticeJournal::keptRows(const QStringList &texts)
{
    QList<JournalRow> rows;
    rows.reserve(texts.size());
    for (const QString &text : texts) {
        // The try is inside the loop so that a bad text costs only its own row: three texts with
        // the second unreadable give two rows.
        try {
            rows.append(PracticeHistory::rowOf(decodeJsonObject(text)));
        } catch (const std::exception &error) {
            d(QStringLiteral("a kept journal row cannot be read: ") + QString::fromUtf8(error.what()));
        }
    }
    return rows;
}

QList<PracticeChange> PracticeJournal::changes() const
{
    QList<PracticeChange> changes;
    changes.reserve(rows.size());
    for (const JournalRow &row : rows)
        changes.append(row.change);
    return changes;
}

void PracticeJournal::applyWaiting(QList<JournalRow> &rows, const QList<OutboxEntry> &waiting)
{
    JournalOnto target(rows);
    WaitingReplay::onto(target, waiting);
}

QCoro::Task<PracticeJournal> PracticeJournal::load()
{
    PracticeJournal journal = co_await served();
    if (gi.isRegistered<OutboxService>() && OutboxService::g().heldState()) {
        try {
            // pending finishes before the rows are touched, so if it throws, the served journal is
            // returned as it was.
            applyWaiting(journal.rows, co_await OutboxService::g().pending());
        } catch (const std::exception &error) {
            d(QStringLiteral("the waiting grades are not shown: ") + QString::fromUtf8(error.what()));
        }
    }
    co_return journal;
}

QCoro::Task<PracticeJournal> PracticeJournal::served()
{
    PracticeJournal journal;
    PracticeHistory fetched = co_await HttpHistory::get();
    // Taken after the fetch and held to the end, so the store stays open across the awaits below
    // even if the service lets go of it.
    const std::shared_ptr<UserStore> state =
        gi.isRegistered<OutboxService>() ? OutboxService::g().heldState() : nullptr;
    journal.complete = fetched.complete;
    journal.rows = std::move(fetched.rows);
    if (!state)
        co_return journal;
    try {
        // Only a whole journal overwrites the kept copy. If 40 rows of a partial answer arrive and
        // 100 are kept, the 100 are shown with keptAt set; with nothing kept, the 40 stay and
        // keptAt is empty.
        if (journal.complete) {
            QStringList texts;
            texts.reserve(journal.rows.size());
            for (const JournalRow &row : std::as_const(journal.rows))
                texts.append(PracticeHistory::toJson(row));
            co_await JournalSnapshot(*state).replace(QDateTime::currentDateTimeUtc(), std::move(texts));
        } else if (auto kept = co_await JournalSnapshot(*state).load()) {
            // A part that loaded is shown only when no whole copy is kept.
            journal.rows = keptRows(kept->rows);
            journal.keptAt = kept->taken;
        }
    } catch (const std::exception &error) {
        d(QStringLiteral("the kept journal is not used: ") + QString::fromUtf8(error.what()));
    }
    co_return journal;
}

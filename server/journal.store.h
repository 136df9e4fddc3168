#pragma once

#include "grade.event.h"
#include "practice.update.h"
#include "schedule.choice.h"

#include <QByteArray>
#include <QList>
#include <optional>

class Database;
class SettingsStore;

// One graded practice in a user's journal, as "practice/History" answers it:
// the event's grade and time with the schedule it left, and what the
// practice saw of memory when the application said.
struct JournalRow
{
    qint64 id = 0;
    qint64 itemId = 0;
    qint64 grade = 0;
    qint64 interval = 0;
    qint64 repetition = 0;
    double ease = 2.5;
    QString lastChange; // when it was practised, as the application sent it
    QString eventId;    // empty for a row journalled by "practice/Update"
    double stability = 0;
    double difficulty = 0;
    std::optional<double> recall;
    std::optional<qint64> rating;
    RecallDetail detail;
};

// A page of a user's journal, oldest first; `next` is the cursor of the page
// after it, none on the last page.
struct JournalPage
{
    QList<JournalRow> rows;
    std::optional<qint64> next;

    // {"rows":[…],"pageSize":n,"next":"<cursor>" or null}
    QByteArray toJson(int pageSize) const;
};

// Each user's journal of graded practices: a row per "practice/Update", with
// the schedule it replaced, so the last one can be taken back. Writes run
// inside the caller's Transaction.
class JournalStore
{
public:
    // The largest page, and the one given when the client asks for none.
    static constexpr int pageSize = 5000;

    JournalStore(const Database &database, const SettingsStore &settings)
        : m_database(database), m_settings(settings) {}

    // Journals `update` with the item's schedule as it stands before it; call
    // before the schedule is replaced. Nothing for an item not on the list.
    void append(qint64 userId, const PracticeUpdate &update);

    // The user's rows practised at or after `sinceMSecs` with an id above
    // `after`, at most `limit` (1…pageSize) of them.
    JournalPage page(qint64 userId, qint64 sinceMSecs, qint64 after, int limit) const;

    // Takes back the user's last row when it is the graded practice `graded`
    // (same item and time): the row goes and the schedule before it returns.
    // False when the user's last row is another one, or there is none.
    bool undo(qint64 userId, const PracticeUpdate &graded);

    // Keeps the grade once per event id and answers the item's schedule as
    // the fold of its events under the user's schedule. HttpError 409 for
    // an id already kept with another body, 404 for an item not on the
    // user's list (an item the user copied counts as its copy).
    Practice grade(qint64 userId, const GradeEvent &event);

    // Takes the event back, wherever it stands among the item's events, and
    // answers the item's refolded schedule; again for an event already taken
    // back. HttpError 404 for an id the user never sent.
    Practice undoEvent(qint64 userId, const QString &eventId);

    // Every event of the user not taken back, in fold order (oldest first).
    QList<GradeEvent> events(qint64 userId) const;

    // Keeps the events under their own ids, as grade would, skipping ids
    // the user has already and events of items not on the user's list, and
    // gives how many it kept. Each item's schedule is then the fold of its
    // events. For many events: statements of a hundred rows.
    qsizetype addEvents(qint64 userId, const QList<GradeEvent> &events);

    // Folds every item on the user's list from its events under `choice`,
    // so each has that schedule at once. Items never practised keep theirs.
    void refoldList(qint64 userId, const ScheduleChoice &choice);

private:
    struct FoldRow;
    // A journal row whose schedule a fold moved, and where it moved to.
    struct MovedRow
    {
        qint64 id;
        Schedule after;
    };

    // The item on the user's list that stands for `itemId`: itself, or the
    // copy that took its place; none when neither is listed.
    std::optional<qint64> listedItem(qint64 userId, qint64 itemId) const;
    // Folds the item's events from the schedule it had before its first
    // journal row, rewrites the rows whose schedule moved and the list's
    // row, and gives the result.
    Practice refold(qint64 userId, qint64 itemId);
    // The same from rows already read; the rows that moved are added to
    // `moved` for writeMoved, the list's row is written at once.
    Practice refold(qint64 userId, qint64 itemId, const QList<FoldRow> &rows, const ScheduleChoice &choice,
                    QList<MovedRow> &moved);
    // Rewrites the moved rows, many to a statement.
    void writeMoved(const QList<MovedRow> &moved);

    const Database &m_database;
    const SettingsStore &m_settings;
};

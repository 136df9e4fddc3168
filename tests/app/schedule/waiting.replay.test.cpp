/*
 * Applies the same waiting outbox entries to a practice list and to a journal, and compares both
 * with the outcome expected for that sequence. Each data row starts from the same two list entries
 * and one delivered grade, built in sequences(). Results are turned into short strings, so that a
 * failure shows which item or value differs. The order of the entries matters, since later grades
 * build on earlier ones and an undo names an earlier event.
 */
#include "schedule.fold.h"
#include "services/list.snapshot.h"
#include "services/practice.journal.h"
#include "services/waiting.replay.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString t1 = u"2024-03-09T08:00:00.000Z"_s;
const QString t2 = u"2024-03-10T08:00:00.000Z"_s;
const QString t3 = u"2024-03-10T09:00:00.000Z"_s;
const QString delivered = u"00000000-0000-4000-8000-000000000001"_s;
// The served state of item 1. beforeDelivered is the schedule that an undo of the delivered grade
// brings back.
const Schedule servedOne{4, 6, 2, 2.5, t1};
const Schedule beforeDelivered{4, 1, 1, 2.5, u"2024-03-01T08:00:00.000Z"_s};

// Pads the number to 12 digits. idOf(1) equals the delivered id, so waiting grades use numbers
// from 2 up to stay distinct from it.
QString idOf(int n)
{
    return u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0'));
}

// WaitingReplay writes the body itself, so these tests need not repeat its format.
OutboxEntry grade(int event, qint64 itemId, qint64 grade, const QString &at)
{
    return {0, ChangeKind::grade, itemId, WaitingReplay::gradeBody({idOf(event), itemId, grade, at}), {}, 0, {}, {}};
}

// The body carries beforeDelivered whichever event is undone.
OutboxEntry undo(const QString &eventId, qint64 itemId)
{
    return {0, ChangeKind::undo, itemId, WaitingReplay::undoBody(eventId, beforeDelivered), {}, 0, {}, {}};
}

// An add has the item id as text for its body; other kinds get an empty one.
OutboxEntry change(ChangeKind kind, qint64 itemId)
{
    return {0, kind, itemId, kind == ChangeKind::add ? QString::number(itemId) : QString(), {}, 0, {}, {}};
}

PracticeWithItemWithTags entry(qint64 itemId, const Schedule &schedule)
{
    return {Practice(0, itemId, schedule), ItemWithTags{Item(itemId, u"Item"_s, u"Words"_s, t1, 0), {}, {}, {}}};
}

// servedOne reads "4/6/2/2.50". The last change is left out, so the list comparison does not cover
// it; times are checked in the journal.
QString text(const Schedule &s)
{
    return u"%1/%2/%3/%4"_s.arg(s.grade).arg(s.interval).arg(s.repetition).arg(s.ease, 0, 'f', 2);
}

} // namespace

// The one rule that puts waiting changes on top of a list and of the
// journal, for every sequence the outbox can hold.
class WaitingReplayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sequences_data()
    {
        QTest::addColumn<QList<OutboxEntry>>("waiting");
        QTest::addColumn<QStringList>("list");    // "<item>:<grade>/<interval>/<repetition>/<ease>"
        QTest::addColumn<QStringList>("journal"); // "<item>@<time>", oldest first

        const Schedule fresh;
        const QString one = u"1:"_s + text(servedOne);
        const QString two = u"2:"_s + text(fresh);
        // The expected schedules come from superMemo2 itself: the rows test which grades are
        // applied and in what order, not the arithmetic.
        const QString twoGraded = u"2:"_s + text(superMemo2(fresh, 4, t2));
        // The kind and item stay valid and just the body is broken, so the entry must be
        // recognised by its text.
        OutboxEntry unreadable = grade(9, 2, 4, t2);
        unreadable.body = u"{"_s;

        QTest::newRow("nothing waits") << QList<OutboxEntry>{} << QStringList{one, two} << QStringList{"1@" + t1};
        QTest::newRow("a grade") << QList<OutboxEntry>{grade(2, 2, 4, t2)} << QStringList{one, twoGraded}
                                 << QStringList{"1@" + t1, "2@" + t2};
        QTest::newRow("two grades, in order")
            << QList<OutboxEntry>{grade(2, 2, 4, t2), grade(3, 2, 6, t3)}
            << QStringList{one, u"2:"_s + text(superMemo2(superMemo2(fresh, 4, t2), 6, t3))}
            << QStringList{"1@" + t1, "2@" + t2, "2@" + t3};
        // The grade and its undo cancel out: item 2 is back at the default schedule, although the
        // undo's body carries beforeDelivered.
        QTest::newRow("a grade and its undo, both waiting")
            << QList<OutboxEntry>{grade(2, 2, 4, t2), undo(idOf(2), 2)} << QStringList{one, two} << QStringList{"1@" + t1};
        // The grade is no longer waiting, so the list takes the schedule from the undo's body, and
        // the delivered row leaves the journal.
        QTest::newRow("the undo of a grade the server has")
            << QList<OutboxEntry>{undo(delivered, 1)} << QStringList{u"1:"_s + text(beforeDelivered), two}
            << QStringList{};
        // Item 2 is already on the list, so the add must not show it twice.
        QTest::newRow("an add, then a grade: the grade stands on the added entry")
            << QList<OutboxEntry>{change(ChangeKind::add, 2), grade(2, 2, 4, t2)} << QStringList{one, twoGraded}
            << QStringList{"1@" + t1, "2@" + t2};
        // Removal takes the item off the list but keeps its grade in the journal.
        QTest::newRow("a grade, then the removal")
            << QList<OutboxEntry>{grade(2, 2, 4, t2), change(ChangeKind::remove, 2)} << QStringList{one}
            << QStringList{"1@" + t1, "2@" + t2};
        // A grade does not put its item on the list, yet the practice is still recorded.
        QTest::newRow("a grade of an item not on the list")
            << QList<OutboxEntry>{grade(2, 5, 4, t2)} << QStringList{one, two} << QStringList{"1@" + t1, "5@" + t2};
        QTest::newRow("an unreadable grade is left out")
            << QList<OutboxEntry>{unreadable, grade(2, 2, 4, t2)} << QStringList{one, twoGraded}
            << QStringList{"1@" + t1, "2@" + t2};
    }

    void sequences()
    {
        QFETCH(QList<OutboxEntry>, waiting);

        QList<PracticeWithItemWithTags> list{entry(1, servedOne), entry(2, Schedule{})};
        // Both calls change their list in place, and each gets the full waiting sequence. If the
        // list comparison fails, the test ends before the journal is checked.
        ListSnapshot::applyPending(list, waiting);
        QStringList shown;
        for (const PracticeWithItemWithTags &e : list)
            shown.append(u"%1:"_s.arg(e.itemWithTags.item.id()) + text(e.practice.schedule()));
        QTEST(shown, "list");

        QList<JournalRow> rows{{delivered, PracticeChange(7, 1, servedOne)}};
        PracticeJournal::applyWaiting(rows, waiting);
        QStringList journal;
        for (const JournalRow &row : rows)
            journal.append(u"%1@%2"_s.arg(row.change.itemId()).arg(row.change.schedule().lastChange));
        QTEST(journal, "journal");
    }
};

QTEST_GUILESS_MAIN(WaitingReplayTest)
#include "waiting.replay.test.moc"

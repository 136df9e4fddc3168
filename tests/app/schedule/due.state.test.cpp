/*
 * Checks how a practice row and a clock become a due state, and what is built from such states:
 * chip text, list order, summary, forecast day and suggested mode. Small builders make the clock,
 * the row and the expected state, and the tests pass these straight to the functions in Due, with
 * no server, database or screen. Time comes in only through the ScheduleClock argument, so results
 * do not depend on when or where the test runs. The tests share no state, and most are driven by
 * tables of rows.
 */
#include "log_capture.h"
#include "services/due.state.h"

#include <QTest>

namespace {

// One zone east of UTC and one west of it, so that a single UTC time stamp can fall on two
// different local days.
const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");

ScheduleClock clockAt(const QString &utc, const QTimeZone &zone)
{
    return {readUtcTimeStamp(utc), zone};
}

// Interval comes first here because the tables vary it most, but Schedule takes the grade first.
// Both are qint64, so swapping them would still compile. The item id matters only where a log line
// has to name the row.
Practice practice(qint64 interval, QString lastChange, qint64 grade = 3, qint64 itemId = 1)
{
    return Practice(0, itemId, Schedule{grade, interval, 1, 2.5, std::move(lastChange)});
}

// The count of days is never negative: the kind tells its direction. One day late is overdue with
// 1, and one day ahead is later with 1.
DueState state(DueState::Kind kind, QDate day, qint64 days)
{
    return {kind, day, days};
}

} // namespace

class DueStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The due day is the local calendar day of the last change plus the interval, compared with
    // the local day of the clock. Hours do not count: a change on 10 March with interval 6 is due
    // on 16 March. Values must be streamed in column order and with the exact column type, hence
    // the qint64(...) around plain numbers.
    void stateAndChip_data()
    {
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<QString>("lastChange");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<DueState>("expected");
        QTest::addColumn<QString>("chip");

        // 13:00 in Berlin and 08:00 in New York, so it is 10 March in both zones.
        const QString noon = QStringLiteral("2024-03-10T12:00:00.000Z");
        // A new item is due today whatever its last change says. Adding 0 days to 1 January would
        // otherwise make it 69 days overdue.
        QTest::newRow("interval 0 is new") << qint64(0) << QStringLiteral("2024-01-01T08:00:00.000Z") << noon
                                           << berlin << state(DueState::Kind::fresh, QDate(2024, 3, 10), 0)
                                           << QStringLiteral("New");
        QTest::newRow("interval 1, changed yesterday") << qint64(1) << QStringLiteral("2024-03-09T09:00:00.000Z")
                                                       << noon << berlin
                                                       << state(DueState::Kind::dueToday, QDate(2024, 3, 10), 0)
                                                       << QStringLiteral("Due today");
        QTest::newRow("interval 1, changed today") << qint64(1) << QStringLiteral("2024-03-10T09:00:00.000Z")
                                                   << noon << berlin
                                                   << state(DueState::Kind::later, QDate(2024, 3, 11), 1)
                                                   << QStringLiteral("Tomorrow");
        QTest::newRow("interval 6") << qint64(6) << QStringLiteral("2024-03-10T09:00:00.000Z") << noon << berlin
                                    << state(DueState::Kind::later, QDate(2024, 3, 16), 6)
                                    << QStringLiteral("In 6 days");
        QTest::newRow("interval 6, one day late") << qint64(6) << QStringLiteral("2024-03-03T09:00:00.000Z")
                                                  << noon << berlin
                                                  << state(DueState::Kind::overdue, QDate(2024, 3, 9), 1)
                                                  << QStringLiteral("Overdue 1 day");
        // Crosses a year end: 365 days lead to 1 January 2024 and 35 more to 5 February, which is
        // 34 days before 10 March because 2024 is a leap year.
        QTest::newRow("interval 400") << qint64(400) << QStringLiteral("2023-01-01T09:00:00.000Z") << noon
                                      << berlin << state(DueState::Kind::overdue, QDate(2024, 2, 5), 34)
                                      << QStringLiteral("Overdue 34 days");
        // 23:30 UTC on the 9th is already the 10th in Berlin, still the 9th in New York.
        QTest::newRow("late evening UTC, Berlin") << qint64(1) << QStringLiteral("2024-03-09T23:30:00.000Z")
                                                  << noon << berlin
                                                  << state(DueState::Kind::later, QDate(2024, 3, 11), 1)
                                                  << QStringLiteral("Tomorrow");
        // Same stamps as the row above, with only the zone changed: the due day moves from the
        // 11th to the 10th.
        QTest::newRow("late evening UTC, New York") << qint64(1) << QStringLiteral("2024-03-09T23:30:00.000Z")
                                                    << noon << newYork
                                                    << state(DueState::Kind::dueToday, QDate(2024, 3, 10), 0)
                                                    << QStringLiteral("Due today");
        // Late evening local time: 22:30 in New York is the next day in UTC.
        QTest::newRow("late evening local") << qint64(2) << QStringLiteral("2024-03-08T03:30:00.000Z")
                                            << QStringLiteral("2024-03-10T02:00:00.000Z") << newYork
                                            << state(DueState::Kind::dueToday, QDate(2024, 3, 9), 0)
                                            << QStringLiteral("Due today");
        // Berlin moves its clocks on 31 March 2024: that day has 23 hours and
        // ends at 22:00 UTC, not at 23:00 as the day before.
        QTest::newRow("daylight saving day") << qint64(1) << QStringLiteral("2024-03-30T23:30:00.000Z")
                                             << QStringLiteral("2024-03-31T21:59:59.000Z") << berlin
                                             << state(DueState::Kind::later, QDate(2024, 4, 1), 1)
                                             << QStringLiteral("Tomorrow");
        // One second after the row above. 22:00 UTC is midnight in Berlin at the summer offset of
        // two hours; with the winter offset it would still be 23:00 on 31 March and the chip would
        // say "Tomorrow".
        QTest::newRow("after the daylight saving day") << qint64(1) << QStringLiteral("2024-03-30T23:30:00.000Z")
                                                       << QStringLiteral("2024-03-31T22:00:00.000Z") << berlin
                                                       << state(DueState::Kind::dueToday, QDate(2024, 4, 1), 0)
                                                       << QStringLiteral("Due today");
        // Without a readable start day there is nothing to add the interval to, so the item is due
        // today instead of dropping out of practice.
        QTest::newRow("unreadable last change") << qint64(6) << QStringLiteral("yesterday") << noon << berlin
                                                << state(DueState::Kind::dueToday, QDate(2024, 3, 10), 0)
                                                << QStringLiteral("Due today");
        // Not taken as arithmetic: 10 March minus 3 days would give an item 3 days overdue.
        QTest::newRow("negative interval") << qint64(-3) << QStringLiteral("2024-03-10T09:00:00.000Z") << noon
                                           << berlin << state(DueState::Kind::dueToday, QDate(2024, 3, 10), 0)
                                           << QStringLiteral("Due today");
        QTest::newRow("absurd interval") << qint64(10'000'000) << QStringLiteral("2024-03-10T09:00:00.000Z")
                                         << noon << berlin
                                         << state(DueState::Kind::dueToday, QDate(2024, 3, 10), 0)
                                         << QStringLiteral("Due today");
    }

    void stateAndChip()
    {
        QFETCH(qint64, interval);
        QFETCH(QString, lastChange);
        QFETCH(QString, now);
        QFETCH(QTimeZone, zone);
        QFETCH(DueState, expected);
        QFETCH(QString, chip);
        const DueState actual = Due::stateOf(practice(interval, lastChange), clockAt(now, zone));
        // Compared field by field, so that a failure shows which part differs; the kind is cast to
        // int so that its value can be printed.
        QCOMPARE(int(actual.kind), int(expected.kind));
        QCOMPARE(actual.dueDay, expected.dueDay);
        QCOMPARE(actual.days, expected.days);
        QCOMPARE(Due::chipText(actual), chip);
    }

    // The fallback to "due today" hides a bad row on screen, so the log has to name the item and
    // quote the value. Ids 7 and 8 tell the two messages apart.
    void badRowsSayWhy()
    {
        LogCapture log;
        const ScheduleClock clock = clockAt(QStringLiteral("2024-03-10T12:00:00Z"), berlin);
        Due::stateOf(practice(6, QStringLiteral("not a time"), 3, 7), clock);
        Due::stateOf(practice(-2, QStringLiteral("2024-03-10T09:00:00Z"), 3, 8), clock);
        QVERIFY(log.has(
            QStringLiteral("item 7 has a last change that cannot be read (\"not a time\"); counted as due now")));
        QVERIFY(log.has(QStringLiteral("item 8 has an interval of -2 days; counted as due now")));
    }

    // The forecast day is never before today: a change on 1 March with interval 1 was due on the
    // 2nd but counts on the 10th.
    void forecastClampsTheInterval_data()
    {
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<QString>("lastChange");
        QTest::addColumn<QDate>("day");
        QTest::newRow("later") << qint64(6) << QStringLiteral("2024-03-09T09:00:00Z") << QDate(2024, 3, 15);
        QTest::newRow("overdue counts today") << qint64(1) << QStringLiteral("2024-03-01T09:00:00Z")
                                              << QDate(2024, 3, 10);
        QTest::newRow("negative") << qint64(-5) << QStringLiteral("2024-03-09T09:00:00Z") << QDate(2024, 3, 10);
        // Unlike the due state, which turns an absurd interval into "due today", the forecast cuts
        // it to the maximum and counts from the day of the last change.
        QTest::newRow("absurd") << qint64(1'000'000) << QStringLiteral("2024-03-09T09:00:00Z")
                                << QDate(2024, 3, 9).addDays(Due::maxIntervalDays);
        QTest::newRow("unreadable") << qint64(6) << QStringLiteral("?") << QDate(2024, 3, 10);
    }

    void forecastClampsTheInterval()
    {
        QFETCH(qint64, interval);
        QFETCH(QString, lastChange);
        QFETCH(QDate, day);
        const ScheduleClock clock = clockAt(QStringLiteral("2024-03-10T12:00:00Z"), berlin);
        // Built from the same zone as the clock, so that the day of the last change and today
        // belong to one calendar.
        LocalDays days(clock.zone);
        QCOMPARE(Due::forecastDay(practice(interval, lastChange), clock.today(), days), day);
    }

    void orderAndSummaryOfAList()
    {
        const QDate today(2024, 3, 10);
        const QList<DueState> states{
            state(DueState::Kind::later, today.addDays(6), 6),     // 0
            state(DueState::Kind::fresh, today, 0),                // 1
            state(DueState::Kind::overdue, today.addDays(-1), 1),  // 2
            state(DueState::Kind::dueToday, today, 0),             // 3
            state(DueState::Kind::later, today.addDays(1), 1),     // 4
            state(DueState::Kind::overdue, today.addDays(-4), 4),  // 5
            state(DueState::Kind::fresh, today, 0),                // 6
            state(DueState::Kind::dueToday, today, 0),             // 7
            state(DueState::Kind::later, today.addDays(1), 1),     // 8
        };
        // The result holds positions in the input list, not states. Overdue comes first with the
        // longest overdue leading, then due today, new, and later with the nearest first. Equal
        // states keep their input order, as 3 before 7 and 4 before 8 show.
        QCOMPARE(Due::order(states), (QList<int>{5, 2, 3, 7, 1, 6, 4, 8, 0}));
        // Overdue and due today are counted together: 2 + 2 gives the 4 due.
        QCOMPARE(Due::summary(states), QStringLiteral("4 due · 2 new · 3 later"));
        QCOMPARE(Due::summary({}), QString());
    }

    // Mode indexes start at 0 while grades start at 1, so grade 3 means last mode 2, and the
    // suggestion is the next one, 3.
    void suggestedMode_data()
    {
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<qint64>("lastGrade");
        QTest::addColumn<int>("suggested");
        QTest::addColumn<int>("last");
        // No mode has been used yet, which is told by -1, and the suggestion starts at the first
        // mode.
        QTest::newRow("new") << qint64(0) << qint64(0) << 0 << -1;
        QTest::newRow("after Look Over") << qint64(1) << qint64(1) << 1 << 0;
        QTest::newRow("after Record") << qint64(1) << qint64(2) << 2 << 1;
        QTest::newRow("after Listen") << qint64(6) << qint64(3) << 3 << 2;
        QTest::newRow("after Rearrange") << qint64(15) << qint64(4) << 4 << 3;
        QTest::newRow("after Speak") << qint64(40) << qint64(5) << 5 << 4;
        QTest::newRow("Type stays Type") << qint64(90) << qint64(6) << 5 << 5;
        // Grade 9 would give index 8; both results stop at 5, the last mode.
        QTest::newRow("grade beyond Type") << qint64(90) << qint64(9) << 5 << 5;
    }

    void suggestedMode()
    {
        QFETCH(qint64, interval);
        QFETCH(qint64, lastGrade);
        QFETCH(int, suggested);
        QFETCH(int, last);
        const Practice row = practice(interval, QStringLiteral("2024-03-09T09:00:00Z"), lastGrade);
        QCOMPARE(Due::suggestedModeIndex(row), suggested);
        QCOMPARE(Due::lastModeIndex(row), last);
    }
};

// Needs no GUI application, since only values and text are compared.
QTEST_GUILESS_MAIN(DueStateTest)
#include "due.state.test.moc"

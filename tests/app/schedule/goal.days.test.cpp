// The daily goal's days: distinct items graded on each local day (Listen's
// grades left out), the streak of days that reached the goal, and the goal
// read from the settings document.
#include "services/goal.days.h"
#include "services/user.settings.h"
#include "services/schedule.clock.h"


#include <QJsonDocument>
#include <QTest>

namespace {

const QTimeZone berlin("Europe/Berlin");
// 10 March 2024, 12:00 in Berlin.
const QDate today(2024, 3, 10);

PracticeChange graded(qint64 itemId, const QString &utc, qint64 grade = 1)
{
    return PracticeChange(0, itemId, Schedule{grade, 1, 1, 2.5, utc});
}

// `items` distinct items graded at 08:00 UTC on each day, counted back from today.
QList<PracticeChange> journalOf(const QList<int> &itemsByDaysAgo)
{
    QList<PracticeChange> journal;
    for (int ago = 0; ago < itemsByDaysAgo.size(); ++ago) {
        const QString at = today.addDays(-ago).startOfDay(QTimeZone::utc()).addSecs(8 * 3600).toString(Qt::ISODate);
        for (int item = 1; item <= itemsByDaysAgo.at(ago); ++item)
            journal.append(graded(item, at));
    }
    return journal;
}

} // namespace

class GoalDaysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One item graded in several modes counts once, Listen's grade like any
    // other; 23:30 UTC is already the next day in Berlin.
    void countsDistinctItemsOfTheLocalDay()
    {
        const GoalDays days = GoalDays::of(
            {graded(1, "2024-03-10T08:00:00Z"), graded(1, "2024-03-10T09:00:00Z", 6), graded(2, "2024-03-10T09:00:00Z", 4),
             graded(3, "2024-03-10T10:00:00Z", 3), graded(4, "2024-03-09T23:30:00Z"),
             graded(5, "2024-03-09T22:30:00Z"), graded(6, "unreadable")},
            berlin);
        QCOMPARE(days.on(today), 4); // items 1 to 4
        QCOMPARE(days.on(today.addDays(-1)), 1);
        QCOMPARE(days.on(today.addDays(-2)), 0);
    }

    void streakByGoalDays_data()
    {
        QTest::addColumn<QList<int>>("itemsByDaysAgo"); // today first
        QTest::addColumn<int>("goal");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("longest");
        QTest::newRow("no practice") << QList<int>{} << 10 << 0 << 0;
        QTest::newRow("today reached") << QList<int>{10} << 10 << 1 << 1;
        QTest::newRow("today short of it") << QList<int>{9} << 10 << 0 << 0;
        QTest::newRow("three days up to today") << QList<int>{12, 10, 20} << 10 << 3 << 3;
        // Today counts once reached; until then a run up to yesterday stands.
        QTest::newRow("up to yesterday, today not yet") << QList<int>{3, 10, 10} << 10 << 2 << 2;
        QTest::newRow("ended two days ago") << QList<int>{0, 0, 10, 10} << 10 << 0 << 2;
        QTest::newRow("a day short breaks the run") << QList<int>{5, 5, 4, 5, 5, 5} << 5 << 2 << 3;
        QTest::newRow("practised but never the goal") << QList<int>{9, 9, 9} << 10 << 0 << 0;
        // The goal in force now measures every day.
        QTest::newRow("a smaller goal") << QList<int>{5, 7, 9, 4} << 5 << 3 << 3;
        QTest::newRow("a larger goal") << QList<int>{20, 19, 20} << 20 << 1 << 1;
    }
    void streakByGoalDays()
    {
        QFETCH(QList<int>, itemsByDaysAgo);
        QFETCH(int, goal);
        QFETCH(int, current);
        QFETCH(int, longest);
        const DayStreaks streaks = GoalDays::of(journalOf(itemsByDaysAgo), berlin).streaks(goal, today);
        QCOMPARE(streaks.current, current);
        QCOMPARE(streaks.longest, longest);
    }

    // Only the goals offered are read; anything else is the default.
    void dailyGoalFromTheSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("goal");
        QTest::newRow("none") << QByteArray(R"({"schedule":"classic"})") << 10;
        for (int offered : UserSettings::dailyGoals)
            QTest::addRow("%d", offered) << QStringLiteral(R"({"dailyGoal":%1})").arg(offered).toUtf8() << offered;
        QTest::newRow("7") << QByteArray(R"({"dailyGoal":7})") << 10;
        QTest::newRow("negative") << QByteArray(R"({"dailyGoal":-5})") << 10;
        QTest::newRow("fraction") << QByteArray(R"({"dailyGoal":20.5})") << 10;
        QTest::newRow("text") << QByteArray(R"({"dailyGoal":"20"})") << 10;
        QTest::newRow("null") << QByteArray(R"({"dailyGoal":null})") << 10;
        QTest::newRow("huge") << QByteArray(R"({"dailyGoal":1e300})") << 10;
    }
    void dailyGoalFromTheSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, goal);
        QCOMPARE(UserSettings::dailyGoalOf(QJsonDocument::fromJson(settings).object()), goal);
    }
};

QTEST_GUILESS_MAIN(GoalDaysTest)
#include "goal.days.test.moc"

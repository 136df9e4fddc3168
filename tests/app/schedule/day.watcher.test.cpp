// What is due follows the calendar: the day watcher sees local midnight and
// jumps of the wall clock, and the Practice tab moves its chips, its order,
// its summary and its review count on with it. A fake clock stands in for
// the wall clock; nothing waits for a real midnight.
#include "practice_list_helpers.h"
#include "blocking_wait.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "shell.fixture.h"

#include "http/http.client.h"
#include "screens/practice/practice.items.screen.h"
#include "services/day.watcher.h"
#include "services/practice.service.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QTimeZone berlin("Europe/Berlin");

// A wall clock the test moves by hand.
struct FakeClock
{
    std::shared_ptr<ScheduleClock> current = std::make_shared<ScheduleClock>();

    FakeClock(const QString &utc, const QTimeZone &zone) { set(utc, zone); }
    void set(const QString &utc, const QTimeZone &zone = berlin) { *current = {readUtcTimeStamp(utc), zone}; }
    DayWatcher::Clock clock() const
    {
        return [now = current] { return *now; };
    }
};

PracticeWithItemWithTags entry(qint64 id, qint64 interval, const QString &lastChange)
{
    return {Practice(0, id, Schedule{interval > 0 ? 3 : 0, interval, interval > 0 ? 2 : 0, 2.5, lastChange}),
            ItemWithTags{Item(id, QStringLiteral("Item %1").arg(id), QStringLiteral("a b c"),
                              QStringLiteral("2024-05-01T09:30:12"), 0),
                         {}, {}, {}}};
}



} // namespace

class DayWatcherTest : public QObject
{
    Q_OBJECT

    FaultServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        blockingWait(initHttpClient());
        httpClient().setBaseUrl(m_server.baseUrl());
    }

    void cleanupTestCase()
    {
        gi.reset();
        closeDatabase();
    }

    // The midnight timer is set to the start of the next local day, which on
    // a day the clocks change is 23 or 25 hours after the last one, and where
    // midnight itself is skipped, the first hour that exists.
    void untilNextDay_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<qint64>("seconds");

        QTest::newRow("half a minute before midnight")
            << QStringLiteral("2024-03-10T22:59:30Z") << berlin << qint64(30);
        QTest::newRow("just after midnight") << QStringLiteral("2024-03-10T23:00:00Z") << berlin << qint64(24 * 3600);
        QTest::newRow("spring forward: a day of 23 hours")
            << QStringLiteral("2024-03-30T23:00:00Z") << berlin << qint64(23 * 3600);
        QTest::newRow("fall back: a day of 25 hours")
            << QStringLiteral("2024-10-26T22:00:00Z") << berlin << qint64(25 * 3600);
        QTest::newRow("New York, evening") << QStringLiteral("2024-03-11T02:00:00Z")
                                           << QTimeZone("America/New_York") << qint64(2 * 3600);
        QTest::newRow("Sao Paulo 2018: midnight skipped, the day starts at 01:00")
            << QStringLiteral("2018-11-03T15:00:00Z") << QTimeZone("America/Sao_Paulo") << qint64(12 * 3600);
    }
    void untilNextDay()
    {
        QFETCH(QString, now);
        QFETCH(QTimeZone, zone);
        QFETCH(qint64, seconds);
        QVERIFY(zone.isValid());
        QCOMPARE(DayWatcher::untilNextDay({readUtcTimeStamp(now), zone}), std::chrono::milliseconds(seconds * 1000));
    }

    // Midnight passes, then the computer sleeps for three days: each new day
    // is announced once, and the midnight timer is set anew from it.
    void announcesEachNewDayOnce()
    {
        FakeClock fake(QStringLiteral("2024-03-10T22:59:00Z"), berlin);
        DayWatcher watcher(fake.clock());
        QSignalSpy days(&watcher, &DayWatcher::dayChanged);
        QCOMPARE(watcher.today(), QDate(2024, 3, 10));
        QCOMPARE(watcher.midnightTimerInterval(), 60s + 500ms);

        watcher.check();
        QCOMPARE(days.size(), 0);

        fake.set(QStringLiteral("2024-03-10T23:00:30Z")); // 00:00:30 on the 11th
        watcher.check();
        watcher.check();
        QCOMPARE(days.size(), 1);
        QCOMPARE(days.at(0).at(0).toDate(), QDate(2024, 3, 11));
        QCOMPARE(watcher.midnightTimerInterval(), 24h - 30s + 500ms);

        fake.set(QStringLiteral("2024-03-14T07:15:00Z")); // woken from sleep
        watcher.check();
        QCOMPARE(days.size(), 2);
        QCOMPARE(watcher.today(), QDate(2024, 3, 14));
        QCOMPARE(watcher.midnightTimerInterval(), 15h + 45min + 500ms);
    }

    // A minute before midnight in Berlin, then half a minute after it: the
    // item due tomorrow is due today, the one due today is overdue, and the
    // list, the summary and "Review (N)" follow without a reload.
    void practiceTabMovesOnAtMidnight()
    {
        startShell();
        startRun();
        FakeClock fake(QStringLiteral("2024-03-10T22:59:00Z"), berlin);
        auto &watcher = gi.registerSingleton(std::make_unique<DayWatcher>(fake.clock()));
        gi.registerSingleton(std::make_unique<PracticeService>());
        m_server.answer("practice/Get",
                        FaultServer::response(200, listJson({entry(1, 1, QStringLiteral("2024-03-10T09:00:00.000Z")),
                                                             entry(2, 1, QStringLiteral("2024-03-09T09:00:00.000Z")),
                                                             entry(3, 0, QStringLiteral("2024-03-10T09:00:00.000Z")),
                                                             entry(4, 5, QStringLiteral("2024-03-10T09:00:00.000Z"))})));
        blockingWait(PracticeService::g().getAll());

        PracticeItemsScreen screen;
        screen.setClock(fake.clock());
        QTRY_VERIFY(!screen.items()->loading());
        const PracticeItemsModel &items = *screen.items();
        QCOMPARE(column(items, PracticeItemsModel::TitleRole), (QStringList{"Item 2", "Item 3", "Item 1", "Item 4"}));
        QCOMPARE(column(items, PracticeItemsModel::DueChipRole), (QStringList{"Due today", "New", "Tomorrow", "In 5 days"}));
        QCOMPARE(screen.summary(), QStringLiteral("1 due · 1 new · 2 later"));
        QCOMPARE(screen.reviewCount(), 2);
        const int requests = int(m_server.requests().size());
        QSignalSpy rearranged(&screen, &PracticeItemsScreen::scheduleChanged);

        fake.set(QStringLiteral("2024-03-10T23:00:30Z"));
        watcher.check();

        QCOMPARE(rearranged.size(), 1);
        QCOMPARE(column(items, PracticeItemsModel::TitleRole), (QStringList{"Item 2", "Item 1", "Item 3", "Item 4"}));
        QCOMPARE(column(items, PracticeItemsModel::DueChipRole),
                 (QStringList{"Overdue 1 day", "Due today", "New", "In 4 days"}));
        QCOMPARE(screen.summary(), QStringLiteral("2 due · 1 new · 1 later"));
        QCOMPARE(screen.reviewCount(), 3);
        QCOMPARE(int(m_server.requests().size()), requests);
    }
};

QTEST_MAIN(DayWatcherTest)
#include "day.watcher.test.moc"

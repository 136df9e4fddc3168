// The daily goal against the real kardia-server: the goal kept in the user's
// settings beside the members it does not own, and the Practice tab's
// progress toward it through grades, an undo, a grade waiting offline, a
// goal changed mid-day and local midnight (a fake clock), with "Goal
// reached" told once a day on this computer.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "fault_server.h"
#include "test_server.h"

#include "db/practices.db.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.user.h"
#include "screens/practice/goal.progress.h"
#include "screens/stats/stats.screen.h"
#include "services/day.watcher.h"
#include "services/outbox.service.h"
#include "services/practice.service.h"
#include "services/user.preferences.h"
#include "services/user.settings.h"
#include "storage/storage.container.h"


#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace std::chrono;

namespace {

const QString reader = QStringLiteral("goal@example.org");

// A fixed zone in which it is about noon now: no real midnight falls inside
// the test, while the fake clock crosses one.
QTimeZone noonZone()
{
    const QTime utc = QDateTime::currentDateTimeUtc().time();
    const int quarterHours = (12 * 3600 - utc.msecsSinceStartOfDay() / 1000) / 900;
    return QTimeZone(quarterHours * 900);
}

struct FakeClock
{
    std::shared_ptr<ScheduleClock> current =
        std::make_shared<ScheduleClock>(ScheduleClock{QDateTime::currentDateTimeUtc(), noonZone()});

    DayWatcher::Clock clock() const
    {
        return [now = current] { return *now; };
    }
};

} // namespace

class DailyGoalTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    QNetworkCookie m_cookie;
    QList<qint64> m_items;

    OutboxService &outbox() { return OutboxService::g(); }
    UserSettings &settings() { return UserSettings::g(); }

    QJsonObject serverSettings() const
    {
        return QJsonDocument::fromJson(m_server.request("GET", QStringLiteral("user/settings"), {}, m_cookie).body).object();
    }
    void putOnServer(const QByteArray &settings)
    {
        QCOMPARE(m_server.request("PUT", QStringLiteral("user/settings"), settings, m_cookie).status, 200);
        blockingWait(UserSettings::g().refresh());
    }
    void settle() { QTRY_VERIFY(!outbox().sending() && outbox().waiting() == 0); }
    GradedPractice grade(int item, qint64 grade)
    {
        return blockingWait(PracticeService::g().updatePractice(m_items.at(item), grade));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        startClient(m_server.baseUrl());
        StorageContainer::open(QLatin1String(UserPreferences::containerName))->erase();
        blockingWait(HttpUser::emailAuthLink(reader));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(reader, m_server.latestCode(reader))).data);
        m_cookie = cookieJar().cookiesForUrl(m_server.baseUrl()).first();
        QVERIFY(gi.isRegistered<UserSettings>() && gi.isRegistered<PracticeService>());
        blockingWait(outbox().ready());
        // Six of the seeded items in practice.
        const auto tags = QJsonDocument::fromJson(m_server.request("GET", QStringLiteral("tag/get"), {}, m_cookie).body).array();
        for (const auto &tag : tags) {
            const auto items = QJsonDocument::fromJson(
                m_server.request("GET", QStringLiteral("item/getByTag/%1").arg(tag[QStringLiteral("id")].toInteger()), {}, m_cookie).body).array();
            for (const auto &entry : items) {
                const qint64 id = entry[QStringLiteral("item")][QStringLiteral("id")].toInteger();
                if (m_items.size() < 6 && !m_items.contains(id))
                    m_items.append(id);
            }
        }
        QCOMPARE(m_items.size(), 6);
        for (qint64 id : std::as_const(m_items))
            QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), QByteArray::number(id), m_cookie).status, 200);
        blockingWait(PracticeService::g().reload());
    }

    // The goal is one member of the settings document: the schedule and a
    // member of a later version stay as they are, and another instance (the
    // next start) reads the goal back.
    void goalRoundTripsThroughTheServer()
    {
        putOnServer(R"({"schedule":"adaptive","targetRecall":0.9,"laterMember":{"kept":[1,2]}})");
        QCOMPARE(settings().dailyGoal(), UserSettings::defaultDailyGoal);

        blockingWait(settings().changeDailyGoal(20));
        QCOMPARE(settings().dailyGoal(), 20); // at once, while it waits for the server
        settle();
        const QJsonObject stored = serverSettings();
        QCOMPARE(stored.value(QStringLiteral("dailyGoal")), QJsonValue(20));
        QCOMPARE(stored.value(QStringLiteral("schedule")), QJsonValue(QStringLiteral("adaptive")));
        QCOMPARE(stored.value(QStringLiteral("targetRecall")), QJsonValue(0.9));
        QCOMPARE(stored.value(QStringLiteral("laterMember")), QJsonValue(QJsonObject{{"kept", QJsonArray{1, 2}}}));

        UserSettings nextStart(nullptr, &outbox());
        QTRY_COMPARE(nextStart.dailyGoal(), 20);
        QCOMPARE(nextStart.choice().kind, ScheduleChoice::Kind::adaptive);

        // A goal not offered is refused here and nothing waits for the server.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, blockingWait(settings().changeDailyGoal(7)));
        QCOMPARE(outbox().waiting(), 0);
        // One the server holds but this version does not offer reads as the default.
        putOnServer(R"({"dailyGoal":7})");
        QCOMPARE(serverSettings().value(QStringLiteral("dailyGoal")), QJsonValue(7));
        QCOMPARE(settings().dailyGoal(), UserSettings::defaultDailyGoal);

        putOnServer(R"({"schedule":"classic","dailyGoal":10})");
    }

    void progressThroughTheDay()
    {
        FakeClock fake;
        auto &watcher = gi.registerSingleton(std::make_unique<DayWatcher>(fake.clock()));
        // Yesterday and the day before reached a goal of 5: the streak the news tells.
        for (int ago = 1; ago <= 2; ++ago) {
            for (int item = 0; item < 5; ++item) {
                const QByteArray row = QJsonDocument(QJsonObject{
                    {"userId", 0}, {"itemId", m_items.at(item)}, {"grade", 1}, {"interval", 1}, {"repetition", 1},
                    {"ease", 2.5}, {"lastChange", utcTimeStamp(system_clock::now() - hours(24 * ago))}})
                                           .toJson(QJsonDocument::Compact);
                QCOMPARE(m_server.request("POST", QStringLiteral("practice/Update"), row, m_cookie).status, 200);
            }
        }
        GoalProgress progress;
        progress.setClock(fake.clock());
        QTRY_COMPARE(progress.text(), QStringLiteral("0 of 10 today"));

        // Four items, the first twice over.
        for (int item = 0; item < 4; ++item)
            grade(item, 1);
        grade(0, 6);
        QTRY_COMPARE(progress.text(), QStringLiteral("4 of 10 today"));
        // A grade taken back does not count.
        const GradedPractice typed = grade(4, 6);
        QTRY_COMPARE(progress.text(), QStringLiteral("5 of 10 today"));
        blockingWait(PracticeService::g().undoPractice(typed));
        QTRY_COMPARE(progress.text(), QStringLiteral("4 of 10 today"));
        settle();
        // A grade still waiting for the server counts at once.
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        grade(4, 1);
        QTRY_COMPARE(progress.text(), QStringLiteral("5 of 10 today"));
        QCOMPARE(outbox().waiting(), 1);
        QCOMPARE(progress.news(), QString());
        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(outbox().sendNow());
        settle();

        // The goal lowered mid-day to what is done: reached, told once.
        blockingWait(settings().changeDailyGoal(5));
        QCOMPARE(progress.text(), QStringLiteral("5 of 5 today"));
        QCOMPARE(progress.news(), QStringLiteral("Goal reached — 3-day streak"));
        progress.tell();
        QCOMPARE(progress.news(), QString());
        QCOMPARE(UserPreferences::goalToldOn(), fake.current->today());
        settle();
        // The next start on this computer does not tell it again.
        GoalProgress nextStart;
        nextStart.setClock(fake.clock());
        QTRY_COMPARE(nextStart.text(), QStringLiteral("5 of 5 today"));
        QCOMPARE(nextStart.news(), QString());
        // Stats counts the same days, beside the journal's own streak.
        StatsScreen stats;
        stats.setClock(fake.clock());
        stats.retry();
        QTRY_COMPARE(stats.goalStreak(), 3);
        QCOMPARE(stats.longestGoalStreak(), 3);
        QCOMPARE(stats.currentStreak(), 3);
        // Raised, then lowered again: nothing more to tell today.
        blockingWait(settings().changeDailyGoal(20));
        QCOMPARE(progress.text(), QStringLiteral("5 of 20 today"));
        QCOMPARE(progress.streak(), 0);
        blockingWait(settings().changeDailyGoal(5));
        QCOMPARE(progress.news(), QString());
        QCOMPARE(progress.streak(), 3);
        settle();

        // Half a minute past local midnight: a new day with nothing done, and
        // yesterday's goal keeps the streak current.
        const QDate today = fake.current->today();
        fake.current->now = today.addDays(1).startOfDay(fake.current->zone).addSecs(30);
        watcher.check();
        QCOMPARE(progress.text(), QStringLiteral("0 of 5 today"));
        QCOMPARE(progress.streak(), 3);
        QCOMPARE(progress.news(), QString());
    }
};

QTEST_MAIN(DailyGoalTest)
#include "daily.goal.test.moc"

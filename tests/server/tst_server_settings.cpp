/*
 * Drives the settings and practice requests of a running server as several signed-in users and
 * compares the stored JSON with what was sent. initTestCase starts the server and collects item
 * ids that the refolding test practises. Tests that store settings sign in users of their own,
 * except that the refusal rows share one user and reset those settings before each attempt. The
 * last test repeats the server's work locally: it records the grades it sends, folds them with
 * foldSchedule and expects the listed rows to match.
 */
#include "json_helpers.h"
#include "schedule.fold.h"
#include "test_server.h"

#include <QtTest>

// "user/settings" through the real server: the schedule each user chose,
// checked before anything is stored, the members of newer applications
// kept, and every listed item refolded when the schedule changes.
class ServerSettingsTest : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QNetworkCookie m_eve;
    // Distinct ids in the order first seen; the refolding test takes the first four.
    QList<qint64> m_items;

    static const inline QJsonObject defaults{{"schedule", "classic"}, {"targetRecall", 0.9}};

    TestServer::Reply put(const QByteArray &body, const QNetworkCookie &session)
    {
        return m_server.request("PUT", "user/settings", body, session);
    }

    // Any status but 200 gives an empty object, which then fails the comparison with the expected
    // settings.
    QJsonObject settingsOf(const QNetworkCookie &session)
    {
        const auto reply = m_server.request("GET", "user/settings", {}, session);
        return reply.status == 200 ? jsonObject(reply.body) : QJsonObject{};
    }

    // The user's practice rows by item.
    QHash<qint64, QJsonObject> listed(const QNetworkCookie &session)
    {
        QHash<qint64, QJsonObject> practices;
        for (const QJsonValue &entry : jsonArray(m_server.request("GET", "practice/Get", {}, session).body))
            practices.insert(entry["practice"]["itemId"].toInteger(), entry["practice"].toObject());
        return practices;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        const auto ann = m_server.signIn("ann@example.org");
        for (const QJsonValue &tag : jsonArray(m_server.request("GET", "tag/get", {}, ann).body)) {
            const auto items = jsonArray(
                m_server.request("GET", QString("item/getByTag/%1").arg(tag["id"].toInteger()), {}, ann).body);
            for (const QJsonValue &item : items) {
                // An item can appear under more than one tag; keeping each id once means the four
                // items practised later are really different.
                if (!m_items.contains(item["item"]["id"].toInteger()))
                    m_items.append(item["item"]["id"].toInteger());
            }
        }
        QVERIFY(m_items.size() >= 4);
        m_eve = m_server.signIn("eve@example.org");
    }

    void defaultsUntilChosen()
    {
        // Needs a user for whom no test has stored anything, hence a name used nowhere else.
        QCOMPARE(settingsOf(m_server.signIn("new@example.org")), defaults);
    }

    void onlyForTheSignedIn()
    {
        QCOMPARE(m_server.request("GET", "user/settings").status, 401);
        QCOMPARE(m_server.request("PUT", "user/settings", R"({"schedule":"adaptive"})").status, 401);
    }

    void refusedSettingsStoreNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("an unknown schedule") << QByteArray(R"({"schedule":"leitner"})");
        QTest::newRow("a schedule that is no text") << QByteArray(R"({"schedule":1})");
        QTest::newRow("a null schedule") << QByteArray(R"({"schedule":null})");
        QTest::newRow("a target below 0.80") << QByteArray(R"({"targetRecall":0.79})");
        QTest::newRow("a target above 0.97") << QByteArray(R"({"targetRecall":0.975})");
        QTest::newRow("a target as text") << QByteArray(R"({"targetRecall":"0.9"})");
        // The schedule alone would be accepted. Stored settings say "classic", so a half-applied
        // change to "adaptive" would show.
        QTest::newRow("a good schedule with a bad target") << QByteArray(R"({"schedule":"adaptive","targetRecall":2})");
        // Valid JSON, but not an object with members.
        QTest::newRow("an array") << QByteArray(R"(["adaptive"])");
        QTest::newRow("no JSON") << QByteArray("schedule=adaptive");
        QTest::newRow("too large") << toJson({{"notes", QString(20000, u'x')}});
    }

    void refusedSettingsStoreNothing()
    {
        QFETCH(QByteArray, body);
        // Stored anew for each row. The target of 0.85 differs from the default 0.9, so a refusal
        // that reset the settings would be noticed as well as one that stored something.
        const QJsonObject chosen{{"schedule", "classic"}, {"targetRecall", 0.85}, {"theme", "dark"}};
        QCOMPARE(put(toJson(chosen), m_eve).status, 200);
        const auto refused = put(body, m_eve);
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.headerValues("Kardia-Refusal"), QList<QByteArray>{"1"});
        QVERIFY(!errorReason(refused.body).isEmpty());
        QCOMPARE(settingsOf(m_eve), chosen);
    }

    // A newer application's members come back unchanged; a member left out
    // keeps what was stored; each user has their own.
    void membersLeftOutAndUnknownAreKept()
    {
        const auto fay = m_server.signIn("fay@example.org");
        const auto gil = m_server.signIn("gil@example.org");
        // Leaves out targetRecall, so the reply must fill in the default 0.9; the nested object
        // and array check that unknown members are kept in depth.
        const QJsonObject newer{{"schedule", "adaptive"}, {"theme", "dark"}, {"later", QJsonObject{{"a", QJsonArray{1, 2}}}}};
        const auto stored = put(toJson(newer), fay);
        QCOMPARE(stored.status, 200);
        QJsonObject expected = newer;
        expected.insert("targetRecall", 0.9);
        QCOMPARE(jsonObject(stored.body), expected);

        // Both limits are themselves allowed. Each request carries the target alone, so schedule,
        // theme and "later" must survive from the first one.
        for (const double target : {0.8, 0.97}) {
            QCOMPARE(put(toJson({{"targetRecall", target}}), fay).status, 200);
            expected.insert("targetRecall", target);
            QCOMPARE(settingsOf(fay), expected);
        }
        QCOMPARE(settingsOf(gil), defaults);
    }

    // A change of schedule or target folds every listed item from its events
    // at once; switching back gives Classic's schedules exactly.
    void aSwitchRefoldsTheListAndBackRestoresClassic()
    {
        const auto hal = m_server.signIn("hal@example.org");
        // The schedule returned on creation is the starting point of the local fold; steps holds
        // the grades to apply to it.
        QHash<qint64, Schedule> created;
        QHash<qint64, QList<FoldStep>> steps;
        for (int i = 0; i < 4; ++i) {
            const qint64 item = m_items.at(i);
            created.insert(item, Schedule::fromJson(jsonObject(
                m_server.request("POST", "practice/Create", QByteArray::number(item), hal).body)));
            if (i == 3)
                continue; // never practised
            for (int day = 0; day < 5; ++day) {
                // The id ends in i * 10 + day padded to twelve digits, so item 2 on day 3 ends in
                // 000000000023 and no two events share one. Grades lie i + 2 days apart: item 0 on
                // 1, 3, 5, 7 and 9 April, item 2 up to 17 April.
                GradeEvent event{QString("8b3c4d5e-6f70-4b9c-8d1e-%1").arg(i * 10 + day, 12, 10, QChar('0')), item,
                                 2 + day, QDateTime(QDate(2026, 4, 1 + day * (i + 2)), QTime(9, 0), Qt::UTC).toString(Qt::ISODateWithMs)};
                // Day 1 goes without a recall; the others send 0.3, 0.64, 0.81 and 0.98.
                if (day != 1)
                    event.recall = 0.3 + 0.17 * day;
                if (day == 4)
                    event.rating = 4;
                QCOMPARE(m_server.request("POST", "practice/Grade", toJson(event.toJson()), hal).status, 200);
                // An undone grade must count for nothing in the refold, so it is not added to
                // steps: item 0 folds four grades, items 1 and 2 five each.
                if (day == 2 && i == 0) {
                    QCOMPARE(m_server.request("POST", "practice/Undo", toJson({{"id", event.id}}), hal).status, 200);
                    continue;
                }
                steps[item].append(FoldStep::of(event));
            }
        }
        // Taken before this user has chosen anything, so these rows follow the default, Classic.
        const QHash<qint64, QJsonObject> classic = listed(hal);

        // The second pass changes only the target, which alone must cause a refold.
        for (const double target : {0.9, 0.8}) {
            QCOMPARE(put(toJson({{"schedule", "adaptive"}, {"targetRecall", target}}), hal).status, 200);
            const ScheduleChoice choice{ScheduleChoice::Kind::adaptive, target};
            const QHash<qint64, QJsonObject> adaptive = listed(hal);
            for (auto it = created.cbegin(); it != created.cend(); ++it) {
                // For the item never practised this is an empty list, so its expected schedule
                // comes from the created one alone.
                QList<FoldStep> itemSteps = steps.value(it.key());
                const Schedule expected = foldSchedule(it.value(), itemSteps, choice);
                QCOMPARE(Schedule::fromJson(adaptive.value(it.key())), expected);
                QCOMPARE(adaptive.value(it.key())["due"].toString(), expected.due());
            }
            // Shows that the adaptive fold really ran, which a match between two equally unfilled
            // schedules would not.
            QVERIFY(adaptive.value(m_items.at(0))["stability"].toDouble() > 0);
        }

        // The target is left out and so stays at 0.8; Classic's rows must come back identical all
        // the same.
        QCOMPARE(put(R"({"schedule":"classic"})", hal).status, 200);
        QCOMPARE(listed(hal), classic);
    }
};

QTEST_MAIN(ServerSettingsTest)
#include "tst_server_settings.moc"

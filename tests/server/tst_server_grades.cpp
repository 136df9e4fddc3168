/*
 * Checks the server's handling of graded events against the same fold computed in the test: fold()
 * runs superMemo2 from schedule.fold.h over the expected events, and the result is compared with
 * the schedule in the reply and the one on Ann's list. initTestCase() starts one server, signs in
 * Ann and Bob and gathers item ids for freshItem(). The tests share Ann's journal, so each uses
 * its own item and its own range of event numbers. A new test needs numbers not yet taken, or its
 * events count as repeats or conflicts.
 */
#include "json_helpers.h"
#include "schedule.fold.h"
#include "test_server.h"

#include <QtTest>

// Grades as events through the real server: each kept once per id, the
// schedule the fold of the item's events in time order, an undo by id.
class ServerGradesTest : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QNetworkCookie m_ann;
    QNetworkCookie m_bob;
    QList<qint64> m_items;
    int m_nextItem = 0;

    // The number fills the last 12 digits, so id(1) ends in 000000000001. It is chosen by the
    // caller, not counted up, because the tests send the same id again on purpose.
    static QString id(int n) { return QString("6f1c2d3e-4a5b-4c6d-8e7f-%1").arg(n, 12, 10, QChar('0')); }
    // Only pads the number into the text: day(1) is 2026-03-01T08:00:00.000Z. Values outside 1 to
    // 31 would not be dates.
    static QString day(int d) { return QString("2026-03-%1T08:00:00.000Z").arg(d, 2, 10, QChar('0')); }

    // The id and time are plain strings, so that badEventsAreRefused can pass ones that do not
    // parse.
    static QJsonObject event(const QString &eventId, qint64 itemId, qint64 grade, const QString &at)
    {
        return {{"id", eventId}, {"itemId", itemId}, {"grade", grade}, {"at", at}};
    }

    TestServer::Reply grade(const QJsonObject &body, const QNetworkCookie &session)
    {
        return m_server.request("POST", "practice/Grade", toJson(body), session);
    }

    // The body names only the event; the server finds the item from it and answers with that
    // item's schedule.
    TestServer::Reply undo(const QString &eventId, const QNetworkCookie &session)
    {
        return m_server.request("POST", "practice/Undo", toJson({{"id", eventId}}), session);
    }

    // A library item not yet on Ann's list, added with a fresh schedule.
    qint64 freshItem()
    {
        // Six tests take one item each, within the 10 that initTestCase() demands.
        const qint64 itemId = m_items.at(m_nextItem++);
        m_server.request("POST", "practice/Create", QByteArray::number(itemId), m_ann);
        return itemId;
    }

    static Schedule scheduleIn(const QByteArray &body)
    {
        return Schedule::fromJson(jsonObject(body));
    }

    // Reads the schedule from Ann's practice list, a second route beside the grade's own reply. An
    // item not on the list gives a default Schedule, the same as fold() of no events, so callers
    // compare with a fold of at least one grade.
    Schedule listed(qint64 itemId)
    {
        for (const QJsonValue &entry : jsonArray(m_server.request("GET", "practice/Get", {}, m_ann).body)) {
            if (entry["practice"]["itemId"].toInteger() == itemId)
                return Schedule::fromJson(entry["practice"].toObject());
        }
        return {};
    }

    // The ids come in the order the server lists them, which is the order of arrival, not of event
    // time; anItemAddedAgainStartsAnew shows the difference.
    QStringList historyIds(qint64 itemId)
    {
        QStringList ids;
        const QJsonObject page = jsonObject(m_server.request("GET", "practice/History", {}, m_ann).body);
        for (const QJsonValue &row : page["rows"].toArray()) {
            if (row["itemId"].toInteger() == itemId)
                ids.append(row["eventId"].toString());
        }
        return ids;
    }

    // Starts from a default Schedule and applies the grades as listed. It does not sort, so
    // callers must list them oldest first.
    static Schedule fold(const QList<std::pair<qint64, QString>> &grades)
    {
        Schedule schedule;
        for (const auto &[g, at] : grades)
            schedule = superMemo2(schedule, g, at);
        return schedule;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_ann = m_server.signIn("ann@example.org");
        m_bob = m_server.signIn("bob@example.org");
        const auto tags = jsonArray(m_server.request("GET", "tag/get", {}, m_ann).body);
        for (const QJsonValue &tag : tags) {
            const auto items = jsonArray(
                m_server.request("GET", QString("item/getByTag/%1").arg(tag["id"].toInteger()), {}, m_ann).body);
            for (const QJsonValue &item : items) {
                // An item with several tags comes up under each; it is kept once so that
                // freshItem() gives each test an item of its own.
                if (!m_items.contains(item["item"]["id"].toInteger()))
                    m_items.append(item["item"]["id"].toInteger());
            }
        }
        QVERIFY(m_items.size() >= 10);
    }

    // One grade sent twice is kept once and answered the same.
    void aRepeatCountsOnce()
    {
        const qint64 item = freshItem();
        const auto first = grade(event(id(1), item, 4, day(1)), m_ann);
        const auto again = grade(event(id(1), item, 4, day(1)), m_ann);
        QCOMPARE(first.status, 200);
        QCOMPARE(again.status, 200);
        // The second answer has to equal the first and the fold of a single 4. Counted twice, the
        // grade would move the schedule on a second step.
        QCOMPARE(scheduleIn(again.body), scheduleIn(first.body));
        QCOMPARE(scheduleIn(first.body), fold({{4, day(1)}}));
        QCOMPARE(historyIds(item), QStringList{id(1)});
    }

    // Whatever order the events arrive in, the schedule is their fold in time order.
    void anOlderEventArrivingLateIsFoldedInItsPlace()
    {
        const qint64 item = freshItem();
        // Day 3 is sent before day 2. Folded as they arrive, the grades would run 5 then 2; the
        // expected fold runs 2 then 5.
        QCOMPARE(grade(event(id(10), item, 5, day(3)), m_ann).status, 200);
        const auto late = grade(event(id(11), item, 2, day(2)), m_ann);
        QCOMPARE(late.status, 200);
        const Schedule expected = fold({{2, day(2)}, {5, day(3)}});
        QCOMPARE(scheduleIn(late.body), expected);
        QCOMPARE(listed(item), expected);
        QCOMPARE(historyIds(item).size(), 2);
    }

    // An undo takes back any one event, not only the last; a second undo of it
    // answers the same; another user's id is not found.
    void anUndoOfAMiddleEvent()
    {
        const qint64 item = freshItem();
        // Sends grades 4, 5 and 4 on days 10, 11 and 12. Undoing id(21) takes out the 5, so the
        // rest must be folded anew from the start, not stepped back from the end.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(grade(event(id(20 + i), item, 4 + i % 2, day(10 + i)), m_ann).status, 200);
        const auto undone = undo(id(21), m_ann);
        QCOMPARE(undone.status, 200);
        const Schedule expected = fold({{4, day(10)}, {4, day(12)}});
        QCOMPARE(scheduleIn(undone.body), expected);
        QCOMPARE(listed(item), expected);
        QCOMPARE(historyIds(item), (QStringList{id(20), id(22)}));

        // A client that missed the first answer can ask again and gets the same schedule, not an
        // error.
        const auto twice = undo(id(21), m_ann);
        QCOMPARE(twice.status, 200);
        QCOMPARE(scheduleIn(twice.body), expected);

        const auto bobs = undo(id(20), m_bob);
        QCOMPARE(bobs.status, 404);
        QCOMPARE(bobs.headerValues("Kardia-Refusal"), QList<QByteArray>{"1"});
        // Bob's attempt must also leave Ann's schedule as it was.
        QCOMPARE(listed(item), expected);
    }

    // An id stands for one exact event: another grade or another time under it is answered 409,
    // and the first event stays as the only one in the fold.
    void aReusedIdWithAnotherBodyConflicts()
    {
        const qint64 item = freshItem();
        QCOMPARE(grade(event(id(30), item, 4, day(5)), m_ann).status, 200);
        QCOMPARE(grade(event(id(30), item, 5, day(5)), m_ann).status, 409);
        QCOMPARE(grade(event(id(30), item, 4, day(6)), m_ann).status, 409);
        QCOMPARE(listed(item), fold({{4, day(5)}}));
    }

    // The copy takes the original's events; a grade still on its way for the
    // original reaches the copy, once.
    void aCopyKeepsItsEvents()
    {
        const qint64 original = freshItem();
        QCOMPARE(grade(event(id(40), original, 4, day(1)), m_ann).status, 200);
        // The body carries the original's id, which tells the server what to copy, and a tag id of
        // 0, which asks for a new tag.
        const auto copied = m_server.request("POST", "item/Copy",
                                             itemBody(original, "My own words", "Words of my own.", {{0, "Mine"}}), m_ann);
        QCOMPARE(copied.status, 200);
        const QJsonObject copiedItem = jsonObject(copied.body);
        const qint64 copy = copiedItem["item"]["id"].toInteger();
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Still addressed to the original, but the answer names the copy. The second round
            // sends the same id again and must be taken as a repeat, so the fold below holds one
            // grade of 5.
            const auto late = grade(event(id(41), original, 5, day(2)), m_ann);
            QCOMPARE(late.status, 200);
            QCOMPARE(jsonObject(late.body).value("itemId").toInteger(), copy);
        }
        // The grade from before the copy and the one after it are folded together, and both ids
        // are listed under the copy.
        QCOMPARE(listed(copy), fold({{4, day(1)}, {5, day(2)}}));
        QCOMPARE(historyIds(copy), (QStringList{id(40), id(41)}));
    }

    // Removed and added again, an item starts anew: its earlier events stay
    // in the journal but no longer fold into its schedule.
    void anItemAddedAgainStartsAnew()
    {
        const qint64 item = freshItem();
        QCOMPARE(grade(event(id(60), item, 6, day(20)), m_ann).status, 200);
        QCOMPARE(m_server.request("DELETE", QString("practice/Delete/%1").arg(item), {}, m_ann).status, 200);
        QCOMPARE(m_server.request("POST", "practice/Create", QByteArray::number(item), m_ann).status, 200);
        QCOMPARE(grade(event(id(61), item, 4, day(22)), m_ann).status, 200);
        // Dated day 21 but sent last. It arrives after the item was added again, so it folds in
        // ahead of day 22, while the 6 of day 20, sent before the removal, stays out.
        const auto late = grade(event(id(62), item, 5, day(21)), m_ann);
        QCOMPARE(scheduleIn(late.body), fold({{5, day(21)}, {4, day(22)}}));
        // In order of arrival: by event time, id(62) would come before id(61).
        QCOMPARE(historyIds(item), (QStringList{id(60), id(61), id(62)}));
    }

    void badEventsAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        const qint64 item = 1;
        // Taken from the clock because the limit moves with the present; a fixed date would one
        // day lie in the past. Two days is well beyond the one day allowed.
        const QString later = QDateTime::currentDateTimeUtc().addDays(2).toString(Qt::ISODateWithMs);
        // The rows can share id(50) because a refused event is not kept and so does not claim its
        // id. Grades 0 and 7 lie just outside the range 1 to 6.
        QTest::newRow("grade 0") << event(id(50), item, 0, day(1)) << 400;
        QTest::newRow("grade 7") << event(id(50), item, 7, day(1)) << 400;
        QTest::newRow("a UUID that does not parse") << event(QStringLiteral("not-a-uuid"), item, 4, day(1)) << 400;
        QTest::newRow("more than a day ahead") << event(id(50), item, 4, later) << 400;
        QTest::newRow("before 2000") << event(id(50), item, 4, QStringLiteral("1999-12-31T23:59:59.000Z")) << 400;
        QTest::newRow("not a time") << event(id(50), item, 4, QStringLiteral("yesterday")) << 400;
        // Written out by hand, as event() puts in an id member each time.
        QTest::newRow("no id") << QJsonObject{{"itemId", item}, {"grade", 4}, {"at", day(1)}} << 400;
        // The event itself is sound, so the answer is 404 for the item and not 400 for the body.
        QTest::newRow("an item not on the list") << event(id(50), 999999, 4, day(1)) << 404;
    }

    void badEventsAreRefused()
    {
        QFETCH(QJsonObject, body);
        const auto reply = grade(body, m_ann);
        QTEST(reply.status, "status");
        // The header and a reason are expected with the 404 as well as with the 400s.
        QCOMPARE(reply.headerValues("Kardia-Refusal"), QList<QByteArray>{"1"});
        QVERIFY(!errorReason(reply.body).isEmpty());
    }
};

// Runs initTestCase() first and then the other slots in the order they are declared.
QTEST_MAIN(ServerGradesTest)
#include "tst_server_grades.moc"

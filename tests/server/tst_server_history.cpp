/*
 * Drives one server, shared by all tests here, through grading, undoing and paging of practice
 * rows for two users. Setup signs both in and puts a different item on each one's list; the tests
 * then post rows built by one helper and read them back page by page. Rows stay in the journal
 * from one test to the next, so the order of the slots matters: the undo test expects the five
 * rows that the paging test left for Ann and the single one for Bob.
 */
#include "json_helpers.h"
#include "test_server.h"

#include <QtTest>

// The journal of graded practices through the real server: every
// "practice/Update" appends a row, "practice/Undo" takes the user's last one
// back, "practice/History" pages through them.
class ServerHistoryTest : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QNetworkCookie m_ann;
    QNetworkCookie m_bob;
    // Ids start at 1 or above, so 0 stands for "not found" and is caught in initTestCase().
    qint64 m_annsItem = 0;
    qint64 m_bobsItem = 0;

    // The user id is 0 for everyone, so only the session cookie tells the server whose row it is.
    // Repetition and ease are fixed; tests tell rows apart by grade, interval and time.
    static QJsonObject row(qint64 itemId, qint64 grade, qint64 interval, const QString &lastChange)
    {
        return {{"userId", 0}, {"itemId", itemId}, {"grade", grade}, {"interval", interval},
                {"repetition", 1}, {"ease", 2.5}, {"lastChange", lastChange}};
    }

    int post(const QString &path, const QJsonObject &body, const QNetworkCookie &session)
    {
        return m_server.request("POST", path, toJson(body), session).status;
    }

    QJsonObject page(const QString &query, const QNetworkCookie &session)
    {
        const auto reply = m_server.request("GET", "practice/History" + query, {}, session);
        // A refused query is only logged here; the caller's own comparisons then fail, with the
        // reason in the output.
        if (reply.status != 200)
            qWarning() << query << reply.status << reply.body;
        return jsonObject(reply.body);
    }

    // Every row the session sees, page by page, and the number of pages.
    QPair<QJsonArray, int> allRows(const QString &query, const QNetworkCookie &session)
    {
        QJsonArray rows;
        int pages = 0;
        QString after;
        for (;;) {
            // The cursor is appended with "&", so a query expected to span several pages must
            // already begin with "?".
            const QJsonObject answer = page(query + (after.isEmpty() ? "" : "&after=" + after), session);
            ++pages;
            for (const QJsonValue &value : answer["rows"].toArray())
                rows.append(value);
            // The last page has a null "next". The limit on pages ends the loop if that never
            // comes, for instance when the answer is an error without the field.
            if (answer["next"].isNull() || pages > 100)
                return {rows, pages};
            after = answer["next"].toString();
        }
    }

    // Returns the user's current schedule for one item, or an empty object when the item is not on
    // the list.
    QJsonObject scheduleOf(qint64 itemId, const QNetworkCookie &session)
    {
        const auto reply = m_server.request("GET", "practice/Get", {}, session);
        for (const QJsonValue &entry : jsonArray(reply.body)) {
            if (entry["practice"]["itemId"].toInteger() == itemId)
                return entry["practice"].toObject();
        }
        return {};
    }

    // Picks the item at the index under the first tag and puts it on the user's list, without
    // which "practice/Update" answers 404.
    qint64 listedItem(const QNetworkCookie &session, int index)
    {
        const auto tags = jsonArray(m_server.request("GET", "tag/get", {}, session).body);
        const auto items = jsonArray(
            m_server.request("GET", QString("item/getByTag/%1").arg(tags[0]["id"].toInteger()), {}, session).body);
        const qint64 itemId = items[index]["item"]["id"].toInteger();
        m_server.request("POST", "practice/Create", QByteArray::number(itemId), session);
        return itemId;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_ann = m_server.signIn("ann@example.org");
        m_bob = m_server.signIn("bob@example.org");
        m_annsItem = listedItem(m_ann, 0);
        m_bobsItem = listedItem(m_bob, 1);
        QVERIFY(m_annsItem > 0 && m_bobsItem > 0);
    }

    void withoutSessionIs401()
    {
        QCOMPARE(m_server.request("GET", "practice/History").status, 401);
        QCOMPARE(m_server.request("POST", "practice/Undo", toJson(row(m_annsItem, 1, 1, "2024-03-01T08:00:00.000Z")))
                     .status,
                 401);
    }

    // Pages of two, oldest first; `since` leaves out what came before; Bob
    // never sees Ann's rows, not even by passing her cursor.
    void historyInPagesPerUser()
    {
        // The day doubles as grade and interval, so each row read back reveals its place in the
        // order: row i must carry i + 1.
        for (int day = 1; day <= 5; ++day) {
            const QString at = QString("2024-03-0%1T22:30:00.000Z").arg(day);
            QCOMPARE(post("practice/Update", row(m_annsItem, day, day, at), m_ann), 200);
        }
        QCOMPARE(post("practice/Update", row(m_bobsItem, 6, 9, "2024-03-02T10:00:00.000Z"), m_bob), 200);

        // Five rows in pages of two come as 2, 2 and 1, hence three pages.
        const auto [rows, pages] = allRows("?limit=2", m_ann);
        QCOMPARE(pages, 3);
        QCOMPARE(rows.size(), 5);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i]["itemId"].toInteger(), m_annsItem);
            QCOMPARE(rows[i]["grade"].toInteger(), i + 1);
            QCOMPARE(rows[i]["interval"].toInteger(), i + 1);
            QCOMPARE(rows[i]["repetition"].toInteger(), 1);
            QCOMPARE(rows[i]["ease"].toDouble(), 2.5);
            QCOMPARE(rows[i]["lastChange"].toString(), QString("2024-03-0%1T22:30:00.000Z").arg(i + 1));
            if (i > 0)
                QVERIFY(rows[i]["id"].toInteger() > rows[i - 1]["id"].toInteger());
        }
        QCOMPARE(page("?limit=2", m_ann)["pageSize"].toInt(), 2);
        QCOMPARE(page("", m_ann)["pageSize"].toInt(), 5000);

        // The bound is inclusive: the row at exactly this time is kept, so days 3, 4 and 5 remain
        // and the first has grade 3.
        const auto since = allRows("?since=2024-03-03T22:30:00.000Z", m_ann).first;
        QCOMPARE(since.size(), 3);
        QCOMPARE(since[0]["grade"].toInteger(), 3);

        const auto bobs = allRows("?limit=2", m_bob).first;
        QCOMPARE(bobs.size(), 1);
        QCOMPARE(bobs[0]["itemId"].toInteger(), m_bobsItem);
        const qint64 annsFirst = rows[0]["id"].toInteger();
        // "after" is exclusive, so one less than Ann's first id is a cursor just before all her
        // rows. If the session were not applied, her five rows would show up beside Bob's one.
        const auto fromAnnsCursor = page(QString("?after=%1").arg(annsFirst - 1), m_bob)["rows"].toArray();
        QCOMPARE(fromAnnsCursor.size(), 1);
        QCOMPARE(fromAnnsCursor[0]["itemId"].toInteger(), m_bobsItem);
    }

    void badQueriesAre400_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("since not a time") << "?since=yesterday";
        QTest::newRow("after not a number") << "?after=abc";
        QTest::newRow("negative after") << "?after=-1";
        QTest::newRow("limit 0") << "?limit=0";
        // One more than the default page size of 5000 checked above.
        QTest::newRow("limit too large") << "?limit=5001";
    }

    void badQueriesAre400()
    {
        QFETCH(QString, query);
        QCOMPARE(m_server.request("GET", "practice/History" + query, {}, m_ann).status, 400);
    }

    // Only the user's last row can be taken back; its schedule returns.
    void undoTakesBackTheLastRowOnly()
    {
        // Must be read before the update, since it is what the undo has to restore.
        const QJsonObject before = scheduleOf(m_annsItem, m_ann);
        const QJsonObject graded = row(m_annsItem, 6, 15, "2024-03-08T09:00:00.000Z");
        QCOMPARE(post("practice/Update", graded, m_ann), 200);
        const qint64 rowsBefore = allRows("", m_ann).first.size();

        // An earlier row of Ann's, Bob's last row, a row that never was: 404.
        QCOMPARE(post("practice/Undo", row(m_annsItem, 5, 5, "2024-03-05T22:30:00.000Z"), m_ann), 404);
        // Ann names Bob's latest row, and below Bob names Ann's. Both get the same 404 as a row
        // that does not exist.
        QCOMPARE(post("practice/Undo", row(m_bobsItem, 6, 9, "2024-03-02T10:00:00.000Z"), m_ann), 404);
        QCOMPARE(post("practice/Undo", graded, m_bob), 404);
        QCOMPARE(allRows("", m_ann).first.size(), rowsBefore);

        QCOMPARE(post("practice/Undo", graded, m_ann), 200);
        // Compares the whole schedule, so a field left at the undone grading would show.
        QCOMPARE(scheduleOf(m_annsItem, m_ann), before);
        const auto rows = allRows("", m_ann).first;
        QCOMPARE(rows.size(), rowsBefore - 1);
        // The newest row is again that of day 5, written by historyInPagesPerUser().
        QCOMPARE(rows.last()["lastChange"].toString(), QString("2024-03-05T22:30:00.000Z"));
        // Taken back once: the same row is no longer there to take back.
        QCOMPARE(post("practice/Undo", graded, m_ann), 404);
        // Bob's journal is untouched.
        QCOMPARE(allRows("", m_bob).first.size(), 1);
    }

    void badUndoBodiesAre400()
    {
        // First a body that is not JSON at all, then valid JSON that lacks everything but the
        // item.
        QCOMPARE(m_server.request("POST", "practice/Undo", "{", m_ann).status, 400);
        QCOMPARE(post("practice/Undo", {{"itemId", m_annsItem}}, m_ann), 400);
    }

    // An update of an item not on the list journals nothing.
    void refusedUpdateJournalsNothing()
    {
        const qint64 rowsBefore = allRows("", m_ann).first.size();
        // Bob's item was put on his list only, so Ann's update finds no entry.
        QCOMPARE(post("practice/Update", row(m_bobsItem, 3, 1, "2024-03-09T09:00:00.000Z"), m_ann), 404);
        QCOMPARE(allRows("", m_ann).first.size(), rowsBefore);
    }
};

QTEST_GUILESS_MAIN(ServerHistoryTest)
#include "tst_server_history.moc"

/*
 * Has one user copy and edit an item that another created, and checks that the copy replaces the
 * original on the copier's practice list while everyone else's view stays the same. Each test
 * makes its own item through a helper, takes snapshots of lists, sends the copy and compares the
 * snapshots again. Because all tests share one server and its data, a snapshot must be taken after
 * the items are made and before the copy. For a failure in the middle of a copy, the tests open
 * the server's SQLite file directly and plant a trigger in it.
 */
#include "json_helpers.h"
#include "test_server.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Editing an item someone else created: "item/Copy" through the real server.
class ServerItemCopyTest : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QNetworkCookie m_ann; // creates the item
    QNetworkCookie m_bob; // practises it, then edits it
    // The id of the tag "Faith", looked up in initTestCase(); 0 means it was not found.
    qint64 m_faith = 0;

    QJsonArray get(const QString &path, const QNetworkCookie &session)
    {
        return jsonArray(m_server.request("GET", path, {}, session).body);
    }

    QJsonArray practiceList(const QNetworkCookie &session) { return get("practice/Get", session); }

    // The entries' items and schedules, without the tags' counts that any copy moves.
    QJsonArray itemsAndSchedules(const QNetworkCookie &session)
    {
        QJsonArray entries;
        for (const QJsonValue &entry : practiceList(session))
            entries.append(QJsonArray{entry["itemWithTags"]["item"], entry["practice"]});
        return entries;
    }

    QJsonArray faithItems() { return get(QString("item/getByTag/%1").arg(m_faith), m_ann); }

    // The SQLite file the server writes, for what no endpoint shows.
    template<typename Steps>
    void withDatabase(Steps steps)
    {
        {
            // The inner block makes the query and the database handle go out of scope before
            // removeDatabase(), which Qt requires: a connection still in use at that point would
            // leave them broken.
            auto database = QSqlDatabase::addDatabase("QSQLITE", "direct");
            database.setDatabaseName(QDir(m_server.dataDir()).filePath("server.sqlite"));
            QVERIFY(database.open());
            QSqlQuery query(database);
            // A failed check inside the steps leaves only the steps, so the connection is still
            // closed and removed.
            steps(query);
        }
        QSqlDatabase::removeDatabase("direct");
    }

    // Ann's new item, put on Bob's list and practised by him once.
    qint64 sharedItem(const QString &title)
    {
        // Id 0 marks an item that has yet to be created; the server's answer carries the real one.
        const auto created = jsonObject(
            m_server.request("POST", "item/Create", itemBody(0, title, "The original.", {{m_faith, "Faith"}}), m_ann).body);
        const qint64 id = created["item"]["id"].toInteger();
        m_server.request("POST", "practice/Create", QByteArray::number(id), m_bob);
        // The schedule gets distinctive values, such as interval 6 and ease 2.6, so that a copy
        // starting afresh would be told apart from one that kept it.
        m_server.request("POST", "practice/Update",
                         toJson({{"itemId", id}, {"grade", 5}, {"interval", 6}, {"repetition", 2}, {"ease", 2.6},
                                 {"lastChange", "2024-03-05T14:07:09.000Z"}}),
                         m_bob);
        // The item is now the last entry on Bob's list, which the tests reach with last().
        return id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_ann = m_server.signIn("ann@example.org");
        m_bob = m_server.signIn("bob@example.org");
        for (const QJsonValue &tag : get("tag/get", m_ann)) {
            if (tag["title"].toString() == "Faith")
                m_faith = tag["id"].toInteger();
        }
        QVERIFY(m_faith > 0);
    }

    void copyTakesTheEditsAndTheEntry()
    {
        // Something before it on Bob's list, so its place can be seen to stay.
        const qint64 first = faithItems().first()["item"]["id"].toInteger();
        m_server.request("POST", "practice/Create", QByteArray::number(first), m_bob);
        const qint64 original = sharedItem("Shared");
        // Both snapshots come after sharedItem(), which itself changes Bob's list.
        const auto listBefore = practiceList(m_bob);
        const auto annBefore = itemsAndSchedules(m_ann);

        // The tag with id 0 is new and the other exists already; the answer must list both.
        const auto reply = m_server.request(
            "POST", "item/Copy", itemBody(original, "Shared, my way", "My words.", {{0, "Mine"}, {m_faith, "Faith"}}), m_bob);
        QCOMPARE(reply.status, 200);
        const auto copy = jsonObject(reply.body);
        const qint64 copyId = copy["item"]["id"].toInteger();
        QVERIFY(copyId > original);
        QCOMPARE(copy["item"]["title"].toString(), QString("Shared, my way"));
        QCOMPARE(copy["item"]["content"].toString(), QString("My words."));
        QCOMPARE(copy["tags"].toArray().size(), 2);
        // Signing in yields only a cookie, so Bob's id is taken from one of his own practice
        // entries.
        const qint64 bobId = listBefore.last()["practice"]["userId"].toInteger();
        QCOMPARE(copy["item"]["createdBy"].toInteger(), bobId);

        // Bob's entry now holds the copy, in the same place, with its schedule.
        const auto listAfter = practiceList(m_bob);
        QCOMPARE(listAfter.size(), listBefore.size());
        QCOMPARE(listAfter.last()["itemWithTags"]["item"]["id"].toInteger(), copyId);
        QJsonObject movedSchedule = listAfter.last()["practice"].toObject();
        QJsonObject oldSchedule = listBefore.last()["practice"].toObject();
        // take() checks the new item id and removes it in one go. With the old id removed as well,
        // the remaining fields must be equal.
        QCOMPARE(movedSchedule.take("itemId").toInteger(), copyId);
        oldSchedule.remove("itemId");
        QCOMPARE(movedSchedule, oldSchedule);

        // The original stays as it was, for Ann and in the library; the library lists both.
        QCOMPARE(itemsAndSchedules(m_ann), annBefore);
        QStringList faithTitles;
        for (const QJsonValue &entry : faithItems())
            faithTitles << entry["item"]["title"].toString();
        QVERIFY(faithTitles.contains("Shared"));
        QVERIFY(faithTitles.contains("Shared, my way"));
    }

    void refusedCopiesChangeNothing_data()
    {
        QTest::addColumn<QString>("whose");
        QTest::addColumn<int>("status");
        QTest::newRow("not on the list") << "not listed" << 404;
        QTest::newRow("no such item") << "unknown" << 404;
        QTest::newRow("no id") << "no id" << 400;
        QTest::newRow("blank title") << "blank title" << 400;
    }

    void refusedCopiesChangeNothing()
    {
        QFETCH(QString, whose);
        QFETCH(int, status);
        // Both items are made for every row, though most rows use only one; the row's name in the
        // title keeps them apart.
        const qint64 listed = sharedItem("Listed " + whose);
        // Ann creates this one and nobody adds it to Bob's list, so it exists but he has no entry
        // to move.
        const qint64 notListed = jsonObject(
            m_server.request("POST", "item/Create", itemBody(0, "Ann's only " + whose, "x", {}), m_ann).body).value("item")["id"].toInteger();
        // The body without an id is written out by hand because itemBody() takes an id in every
        // call. The blank title uses an item that is on the list, so the title is the only thing
        // wrong with it.
        const QHash<QString, QByteArray> bodies = {
            {"not listed", itemBody(notListed, "Copied", "text", {})},
            {"unknown", itemBody(999999, "Copied", "text", {})},
            {"no id", toJson({{"Item", QJsonObject{{"Title", "t"}, {"Content", "c"}}}, {"Tags", QJsonArray()}})},
            {"blank title", itemBody(listed, " ", "text", {})},
        };
        const QByteArray body = bodies.value(whose);
        // Taken after both items exist, so any difference below comes from the refused copy alone.
        const auto bobBefore = practiceList(m_bob);
        const auto libraryBefore = get("tag/get", m_ann);

        const auto reply = m_server.request("POST", "item/Copy", body, m_bob);
        QCOMPARE(reply.status, status);
        QVERIFY2(!reply.body.isEmpty(), "a reason");
        QCOMPARE(practiceList(m_bob), bobBefore);
        QCOMPARE(get("tag/get", m_ann), libraryBefore);
    }

    // The entry cannot move: the copy made before it is undone too.
    void failureHalfWayLeavesNothing()
    {
        const qint64 original = sharedItem("Half way");
        const auto bobBefore = practiceList(m_bob);
        const auto faithBefore = faithItems();
        // The trigger lets the new item be inserted but aborts any change of an entry's item, so
        // the copy fails at its second half. It is stored in the database file and therefore also
        // binds the server's own connection.
        withDatabase([](QSqlQuery &query) {
            QVERIFY2(query.exec("CREATE TRIGGER refuse_move BEFORE UPDATE OF item_id ON practices"
                                " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"),
                     qPrintable(query.lastError().text()));
        });

        const auto reply = m_server.request("POST", "item/Copy", itemBody(original, "Never", "x", {{m_faith, "Faith"}}), m_bob);
        // Dropped before the first comparison: a failing check returns at once and would leave the
        // trigger in place for the tests that follow.
        withDatabase([](QSqlQuery &query) { QVERIFY(query.exec("DROP TRIGGER refuse_move")); });
        QCOMPARE(reply.status, 500);
        // The server's own failure: the reason in JSON, nothing of the inside,
        // and no refusal mark, since the request itself was fine.
        QCOMPARE(errorReason(reply.body), "server error");
        QVERIFY(reply.headerValues("Kardia-Refusal").isEmpty());
        QCOMPARE(practiceList(m_bob), bobBefore);
        QCOMPARE(faithItems(), faithBefore);
        withDatabase([](QSqlQuery &query) {
            // Looks into the table itself, since a leftover item need not show up in any list.
            // COUNT yields one row even when nothing matches, so next() fails only on an error.
            QVERIFY(query.exec("SELECT COUNT(*) FROM items WHERE title = 'Never'") && query.next());
            QCOMPARE(query.value(0).toInt(), 0);
        });
    }

    void creatorStillEditsInPlace()
    {
        const qint64 original = sharedItem("Ann's own");
        QCOMPARE(m_server.request("PUT", "item/Update", itemBody(original, "Ann's own, edited", "x", {}), m_ann).status, 200);
        // Having the item on his list does not let Bob change it in place; he gets 403, where
        // copying would be open to him.
        QCOMPARE(m_server.request("PUT", "item/Update", itemBody(original, "Bob's try", "x", {}), m_bob).status, 403);
    }
};

QTEST_GUILESS_MAIN(ServerItemCopyTest)
#include "tst_server_item_copy.moc"

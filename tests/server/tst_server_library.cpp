#include "json_helpers.h"
#include "test_server.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Tags, items and practice lists through the real server.
class ServerLibraryTest : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QNetworkCookie m_ann;
    QNetworkCookie m_bob;

    QJsonArray get(const QString &path, const QNetworkCookie &session)
    {
        const auto reply = m_server.request("GET", path, {}, session);
        if (reply.status != 200)
            qWarning() << path << reply.status << reply.body;
        return jsonArray(reply.body);
    }

    qint64 tagId(const QString &title)
    {
        for (const QJsonValue &tag : get("tag/get", m_ann)) {
            if (tag["title"].toString() == title)
                return tag["id"].toInteger();
        }
        return 0;
    }

    QList<qint64> practiceItemIds(const QNetworkCookie &session)
    {
        QList<qint64> ids;
        for (const QJsonValue &entry : get("practice/Get", session))
            ids.append(entry["practice"]["itemId"].toInteger());
        return ids;
    }

    QJsonObject createItem(const QByteArray &body, const QNetworkCookie &session)
    {
        const auto reply = m_server.request("POST", "item/Create", body, session);
        if (reply.status != 200)
            qWarning() << "item/Create" << reply.status << reply.body;
        return jsonObject(reply.body);
    }

    // The practice row as the application sends it to "practice/Update".
    static QJsonObject practiceRow(qint64 itemId, qint64 grade, qint64 interval, qint64 repetition, double ease,
                                   const QString &lastChange)
    {
        return {{"userId", 0}, {"itemId", itemId}, {"grade", grade}, {"interval", interval},
                {"repetition", repetition}, {"ease", ease}, {"lastChange", lastChange}};
    }

    QJsonObject practiceOf(qint64 itemId, const QNetworkCookie &session)
    {
        for (const QJsonValue &entry : get("practice/Get", session)) {
            if (entry["practice"]["itemId"].toInteger() == itemId)
                return entry["practice"].toObject();
        }
        return {};
    }

    qint64 countOf(const QString &title)
    {
        for (const QJsonValue &tag : get("tag/get", m_ann)) {
            if (tag["title"].toString() == title)
                return tag["count"].toInteger();
        }
        return -1;
    }

    // Every count in "tag/get" is the length of the tag's "item/getByTag" list.
    void verifyCountsMatchLists()
    {
        for (const QJsonValue &tag : get("tag/get", m_ann)) {
            const auto listed = get(QString("item/getByTag/%1").arg(tag["id"].toInteger()), m_ann).size();
            QVERIFY2(tag["count"].toInteger() == listed, qPrintable(tag["title"].toString()));
        }
    }

    static QStringList tagTitles(const QJsonObject &itemWithTags)
    {
        QStringList titles;
        for (const QJsonValue &tag : itemWithTags["tags"].toArray())
            titles.append(tag["title"].toString());
        return titles;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_ann = m_server.signIn("ann@example.org");
        m_bob = m_server.signIn("bob@example.org");
        QVERIFY(m_ann.name().startsWith("token") && m_bob.name().startsWith("token"));
    }

    void seedGivesTagsWithCounts()
    {
        const auto tags = get("tag/get", m_ann);
        QVERIFY(tags.size() >= 8);
        QStringList titles;
        for (const auto &value : tags) {
            const auto tag = value.toObject();
            for (const char *member : {"id", "title", "lastChange", "changedBy", "count"})
                QVERIFY2(tag.contains(member), member);
            titles.append(tag["title"].toString());
            // count is the number of items carrying the tag.
            QCOMPARE(tag["count"].toInteger(), qint64(get(QString("item/getByTag/%1").arg(tag["id"].toInteger()), m_ann).size()));
        }
        for (const char *title : {"Bible", "Faith", "Hope", "Love", "Psalms", "Gospels", "Wisdom", "Poetry"})
            QVERIFY2(titles.contains(title), title);
        QVERIFY(get(QString("item/getByTag/%1").arg(tagId("Bible")), m_ann).size() >= 20);
    }

    void bibleItemsAreKjvReferences()
    {
        const auto bible = get(QString("item/getByTag/%1").arg(tagId("Bible")), m_ann);
        QVERIFY(!bible.isEmpty());
        for (const QJsonValue &entry : bible) {
            QCOMPARE(entry["item"]["content"].toString(), QString("KJV"));
            QVERIFY(tagTitles(entry.toObject()).contains("Bible"));
            for (const char *member : {"id", "title", "content", "lastChange", "changedBy"})
                QVERIFY2(entry["item"].toObject().contains(member), member);
        }
    }

    void unknownTagGivesEmptyList()
    {
        const auto reply = m_server.request("GET", "item/getByTag/999999", {}, m_ann);
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonArray(reply.body), QJsonArray());
    }

    void createStoresItemTagsAndListsItForCreator()
    {
        const qint64 faith = tagId("Faith");
        const auto created = createItem(itemBody(0, "A new saying", "Keep going.", {{faith, "Faith"}, {0, "fresh tag"}}), m_ann);
        const qint64 id = created["item"]["id"].toInteger();
        QVERIFY(id > 0);
        QCOMPARE(created["item"]["title"].toString(), QString("A new saying"));
        QCOMPARE(created["item"]["content"].toString(), QString("Keep going."));
        QVERIFY(!created["item"]["lastChange"].toString().isEmpty());
        QCOMPARE(tagTitles(created), QStringList({"Faith", "fresh tag"}));

        // The new tag is in the library and lists the item.
        const qint64 fresh = tagId("fresh tag");
        QVERIFY(fresh > 0);
        QCOMPARE(get(QString("item/getByTag/%1").arg(fresh), m_ann).size(), 1);

        // On the creator's practice list with a fresh schedule, and only there.
        const auto practices = get("practice/Get", m_ann);
        QCOMPARE(practices.last()["practice"]["itemId"].toInteger(), id);
        const auto practice = practices.last()["practice"].toObject();
        QCOMPARE(practice["grade"].toInt(), 0);
        QCOMPARE(practice["interval"].toInt(), 0);
        QCOMPARE(practice["repetition"].toInt(), 0);
        QCOMPARE(practice["ease"].toDouble(), 2.5);
        QCOMPARE(practices.last()["itemWithTags"]["item"]["id"].toInteger(), id);
        QVERIFY(!practiceItemIds(m_bob).contains(id));
    }

    void tagsWithoutIdAreFoundIgnoringCase()
    {
        const auto created = createItem(itemBody(0, "Case", "Content", {{0, "hOPE"}, {0, "Hope"}}), m_ann);
        QCOMPARE(tagTitles(created), QStringList({"Hope"}));
        QCOMPARE(created["tags"][0]["id"].toInteger(), tagId("Hope"));
    }

    void camelCaseBodiesAreReadToo()
    {
        const QByteArray body = toJson({{"item", QJsonObject{{"id", 0}, {"title", "camel"}, {"content", "text"}}},
                                        {"tags", QJsonArray{QJsonObject{{"id", 0}, {"title", "Love"}}}}});
        const auto created = createItem(body, m_ann);
        QCOMPARE(created["item"]["title"].toString(), QString("camel"));
        QCOMPARE(tagTitles(created), QStringList({"Love"}));
    }

    void badItemsAre400AndStoreNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty title") << itemBody(0, "", "content", {});
        QTest::newRow("101-character title") << itemBody(0, QString(101, 'x'), "content", {});
        QTest::newRow("empty content") << itemBody(0, "title", "", {});
        QTest::newRow("new tag without title") << itemBody(0, "title", "content", {{0, ""}});
        QTest::newRow("blank item title") << itemBody(0, "   ", "content", {});
        // Every tag title that could be stored, whether the id is new or one never given out.
        const QList<QPair<const char *, qint64>> tagIds = {{"new", 0}, {"unknown", 999999}};
        const QList<QPair<const char *, QString>> tagTitles = {
            {"blank", QStringLiteral("  ")}, {"101 characters", QString(101, 't')}, {"a megabyte", QString(1000000, 't')}};
        for (const auto &[idName, id] : tagIds) {
            for (const auto &[titleName, title] : tagTitles)
                QTest::addRow("%s tag id, %s title", idName, titleName) << itemBody(0, "title", "content", {{id, title}});
        }
        QTest::newRow("malformed json") << QByteArray("{\"Item\": {\"Title\": \"x\"");
        QTest::newRow("not an object") << QByteArray("\"item\"");
        QTest::newRow("no item") << toJson({{"Tags", QJsonArray()}});
        QTest::newRow("no tags") << toJson({{"Item", QJsonObject{{"Title", "t"}, {"Content", "c"}}}});
        QTest::newRow("title a number") << toJson({{"Item", QJsonObject{{"Title", 5}, {"Content", "c"}}}, {"Tags", QJsonArray()}});
        QTest::newRow("tags an object") << toJson({{"Item", QJsonObject{{"Title", "t"}, {"Content", "c"}}}, {"Tags", QJsonObject()}});
        QTest::newRow("tag id a fraction") << toJson({{"Item", QJsonObject{{"Title", "t"}, {"Content", "c"}}},
                                                      {"Tags", QJsonArray{QJsonObject{{"Id", 1.5}, {"Title", "x"}}}}});
    }

    void badItemsAre400AndStoreNothing()
    {
        QFETCH(QByteArray, body);
        const auto tagsBefore = get("tag/get", m_ann);
        const auto practicesBefore = practiceItemIds(m_ann);

        const auto reply = m_server.request("POST", "item/Create", body, m_ann);
        QCOMPARE(reply.status, 400);
        QVERIFY2(!reply.body.isEmpty(), "a short reason");
        QCOMPARE(get("tag/get", m_ann), tagsBefore);
        QCOMPARE(practiceItemIds(m_ann), practicesBefore);
    }

    void hundredCharacterTitleIsAccepted()
    {
        const auto created = createItem(itemBody(0, QString(100, 'x'), "content", {}), m_ann);
        QCOMPARE(created["item"]["title"].toString().size(), 100);
    }

    void onlyTheCreatorUpdates()
    {
        const auto created = createItem(itemBody(0, "Mine", "first", {{0, "Faith"}}), m_ann);
        const qint64 id = created["item"]["id"].toInteger();

        const auto refused = m_server.request("PUT", "item/Update", itemBody(id, "Stolen", "x", {}), m_bob);
        QCOMPARE(refused.status, 403);

        const auto updated = m_server.request("PUT", "item/Update", itemBody(id, "Mine, edited", "second", {{0, "Love"}, {0, "Wisdom"}}), m_ann);
        QCOMPARE(updated.status, 200);
        const auto stored = jsonObject(updated.body);
        QCOMPARE(stored["item"]["id"].toInteger(), id);
        QCOMPARE(stored["item"]["title"].toString(), QString("Mine, edited"));
        QCOMPARE(stored["item"]["content"].toString(), QString("second"));
        QCOMPARE(tagTitles(stored), QStringList({"Love", "Wisdom"}));
        QVERIFY(stored["item"]["lastChange"].toString() >= created["item"]["lastChange"].toString());
        // Both written by the creator, whose id the item carries.
        QVERIFY(created["item"]["changedBy"].toInteger() > 0);
        QCOMPARE(stored["item"]["changedBy"].toInteger(), created["item"]["changedBy"].toInteger());

        // The old tag no longer lists it.
        for (const QJsonValue &entry : get(QString("item/getByTag/%1").arg(tagId("Faith")), m_ann))
            QVERIFY(entry["item"]["id"].toInteger() != id);
    }

    void seedItemsBelongToNobody()
    {
        const auto bible = get(QString("item/getByTag/%1").arg(tagId("Bible")), m_ann);
        const qint64 id = bible.first()["item"]["id"].toInteger();
        QCOMPARE(m_server.request("PUT", "item/Update", itemBody(id, "John 3:17", "KJV", {}), m_ann).status, 403);
    }

    void updateOfUnknownOrUnnamedItem()
    {
        QCOMPARE(m_server.request("PUT", "item/Update", itemBody(999999, "t", "c", {}), m_ann).status, 404);
        const QByteArray noId = toJson({{"Item", QJsonObject{{"Title", "t"}, {"Content", "c"}}}, {"Tags", QJsonArray()}});
        QCOMPARE(m_server.request("PUT", "item/Update", noId, m_ann).status, 400);
    }

    void practiceListsAreKeptApart()
    {
        const auto poetry = get(QString("item/getByTag/%1").arg(tagId("Poetry")), m_ann);
        const qint64 first = poetry[0]["item"]["id"].toInteger();
        const qint64 second = poetry[1]["item"]["id"].toInteger();

        QCOMPARE(m_server.request("POST", "practice/Create", QByteArray::number(second), m_bob).status, 200);
        QCOMPARE(m_server.request("POST", "practice/Create", QByteArray::number(first), m_bob).status, 200);
        // Already listed: 200, no second entry, and the schedule kept, in the answer.
        const QByteArray graded = QString(R"({"itemId":%1,"grade":4,"interval":6,"repetition":2,"ease":2.6,)"
                                          R"("lastChange":"2026-01-02T03:04:05"})")
                                      .arg(second)
                                      .toUtf8();
        QCOMPARE(m_server.request("POST", "practice/Update", graded, m_bob).status, 200);
        const auto again = m_server.request("POST", "practice/Create", QByteArray::number(second), m_bob);
        QCOMPARE(again.status, 200);
        const QJsonObject kept = QJsonDocument::fromJson(again.body).object();
        QCOMPARE(kept["grade"].toInteger(), 4);
        QCOMPARE(kept["interval"].toInteger(), 6);
        QCOMPARE(kept["itemId"].toInteger(), second);
        QCOMPARE(practiceItemIds(m_bob), QList<qint64>({second, first}));
        QVERIFY(!practiceItemIds(m_ann).contains(second));

        // Ann deleting from her own list leaves Bob's alone.
        QCOMPARE(m_server.request("DELETE", QString("practice/Delete/%1").arg(second), {}, m_ann).status, 200);
        QCOMPARE(practiceItemIds(m_bob), QList<qint64>({second, first}));

        QCOMPARE(m_server.request("DELETE", QString("practice/Delete/%1").arg(second), {}, m_bob).status, 200);
        QCOMPARE(practiceItemIds(m_bob), QList<qint64>({first}));
        // Not there any more: still 200.
        QCOMPARE(m_server.request("DELETE", QString("practice/Delete/%1").arg(second), {}, m_bob).status, 200);
    }

    void badPracticeCreate_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown item") << QByteArray("999999") << 404;
        QTest::newRow("text") << QByteArray("\"5\"") << 400;
        QTest::newRow("fraction") << QByteArray("5.5") << 400;
        QTest::newRow("two numbers") << QByteArray("5, 6") << 400;
        QTest::newRow("empty") << QByteArray("") << 400;
        QTest::newRow("not json") << QByteArray("five") << 400;
    }

    void badPracticeCreate()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const auto before = practiceItemIds(m_ann);
        QCOMPARE(m_server.request("POST", "practice/Create", body, m_ann).status, status);
        QCOMPARE(practiceItemIds(m_ann), before);
    }

    // Schedules survive the application's per-run rebuild of its local store:
    // the server keeps what "practice/Update" sends and "practice/Get" gives it back.
    void practiceUpdateIsKeptAndReturned()
    {
        const auto poetry = get(QString("item/getByTag/%1").arg(tagId("Poetry")), m_ann);
        const qint64 itemId = poetry[2]["item"]["id"].toInteger();
        QCOMPARE(m_server.request("POST", "practice/Create", QByteArray::number(itemId), m_ann).status, 200);
        QCOMPARE(m_server.request("POST", "practice/Create", QByteArray::number(itemId), m_bob).status, 200);
        const QJsonObject bobsBefore = practiceOf(itemId, m_bob);

        const auto reply = m_server.request("POST", "practice/Update",
                                            toJson(practiceRow(itemId, 1, 1, 0, 1.96, "2024-03-05T14:07:09.123456Z")), m_ann);
        QCOMPARE(reply.status, 200);
        QVERIFY(m_server.restart());

        const QJsonObject stored = practiceOf(itemId, m_ann);
        QCOMPARE(stored["grade"].toInteger(), 1);
        QCOMPARE(stored["interval"].toInteger(), 1);
        QCOMPARE(stored["repetition"].toInteger(), 0);
        QCOMPARE(stored["ease"].toDouble(), 1.96);
        QCOMPARE(stored["lastChange"].toString(), QString("2024-03-05T14:07:09.123456Z"));
        QVERIFY(stored["userId"].toInteger() > 0); // the session's user, not the 0 the application sends
        QCOMPARE(practiceOf(itemId, m_bob), bobsBefore);

        // PascalCase members are read too; the newer row replaces the older.
        const QJsonObject pascal{{"UserId", 0}, {"ItemId", itemId}, {"Grade", 6}, {"Interval", 6},
                                 {"Repetition", 2}, {"Ease", 2.82}, {"LastChange", "2024-03-06T08:00:00.000Z"}};
        QCOMPARE(m_server.request("POST", "practice/Update", toJson(pascal), m_ann).status, 200);
        QCOMPARE(practiceOf(itemId, m_ann)["interval"].toInteger(), 6);
        QCOMPARE(practiceOf(itemId, m_ann)["ease"].toDouble(), 2.82);
    }

    void badPracticeUpdate_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const auto row = [](qint64 itemId, qint64 grade, qint64 interval, double ease, const QString &lastChange) {
            return toJson(practiceRow(itemId, grade, interval, 1, ease, lastChange));
        };
        const QString now = "2024-03-05T14:07:09.123Z";
        // -1 stands for the listed item; -2 for an item in the library but not on the list.
        QTest::newRow("not listed") << row(-2, 1, 1, 2.5, now) << 404;
        QTest::newRow("unknown item") << row(999999, 1, 1, 2.5, now) << 404;
        QTest::newRow("not json") << QByteArray("{itemId: 1") << 400;
        QTest::newRow("an array") << QByteArray("[]") << 400;
        QTest::newRow("empty") << QByteArray() << 400;
        QTest::newRow("grade above 6") << row(-1, 7, 1, 2.5, now) << 400;
        QTest::newRow("negative grade") << row(-1, -1, 1, 2.5, now) << 400;
        QTest::newRow("negative interval") << row(-1, 1, -1, 2.5, now) << 400;
        QTest::newRow("ease below 1.3") << row(-1, 1, 1, 1.0, now) << 400;
        QTest::newRow("last change not a time") << row(-1, 1, 1, 2.5, "yesterday") << 400;
        QTest::newRow("interval 1.5") << QByteArray(R"({"itemId":-1,"grade":1,"interval":1.5,"repetition":0,"ease":2.5,"lastChange":"2024-03-05T14:07:09Z"})") << 400;
        QTest::newRow("ease as text") << QByteArray(R"({"itemId":-1,"grade":1,"interval":1,"repetition":0,"ease":"2.5","lastChange":"2024-03-05T14:07:09Z"})") << 400;
        QTest::newRow("no last change") << QByteArray(R"({"itemId":-1,"grade":1,"interval":1,"repetition":0,"ease":2.5})") << 400;
        QTest::newRow("no item id") << QByteArray(R"({"grade":1,"interval":1,"repetition":0,"ease":2.5,"lastChange":"2024-03-05T14:07:09Z"})") << 400;
    }

    void badPracticeUpdate()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const auto poetry = get(QString("item/getByTag/%1").arg(tagId("Poetry")), m_ann);
        const qint64 listed = poetry[3]["item"]["id"].toInteger();
        const qint64 unlisted = poetry[4]["item"]["id"].toInteger();
        QCOMPARE(m_server.request("POST", "practice/Create", QByteArray::number(listed), m_ann).status, 200);
        QVERIFY(!practiceItemIds(m_ann).contains(unlisted));
        body.replace("\"itemId\":-1", "\"itemId\":" + QByteArray::number(listed));
        body.replace("\"itemId\":-2", "\"itemId\":" + QByteArray::number(unlisted));

        const QJsonArray before = get("practice/Get", m_ann);
        QCOMPARE(m_server.request("POST", "practice/Update", body, m_ann).status, status);
        QCOMPARE(get("practice/Get", m_ann), before);
    }

    void oversizedBodiesAre413_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("one byte over 1 MiB") << 1024 * 1024 + 1;
        QTest::newRow("4 MiB") << 4 * 1024 * 1024;
    }

    void oversizedBodiesAre413()
    {
        QFETCH(int, bytes);
        const QByteArray prefix = "{\"Item\": {\"Title\": \"big\", \"Content\": \"";
        const QByteArray suffix = "\"}, \"Tags\": []}";
        const QByteArray body = prefix + QByteArray(bytes - prefix.size() - suffix.size(), 'x') + suffix;
        const auto before = practiceItemIds(m_ann);
        // Just over the limit the route refuses it; far over, the listener
        // stops reading. Both answers are the server's marked refusal.
        const auto refused = m_server.request("POST", "item/Create", body, m_ann);
        QCOMPARE(refused.status, 413);
        QCOMPARE(refused.headerValues("Kardia-Refusal"), QList<QByteArray>{"1"});
        QCOMPARE(refused.headerValues("Content-Type"), QList<QByteArray>{"application/json"});
        QCOMPARE(errorReason(refused.body), "the body is larger than 1 MiB");
        QCOMPARE(practiceItemIds(m_ann), before);
        // The server is still there for the next request.
        QCOMPARE(m_server.request("GET", "tag/get", {}, m_ann).status, 200);
    }

    void countsFollowTagChanges()
    {
        const auto created = createItem(itemBody(0, "Counted", "text", {{0, "count one"}, {0, "count two"}}), m_ann);
        const qint64 id = created["item"]["id"].toInteger();
        QCOMPARE(created["tags"][0]["count"].toInteger(), 1);
        const auto again = createItem(itemBody(0, "Counted too", "text", {{0, "count two"}}), m_ann);
        QCOMPARE(again["tags"][0]["count"].toInteger(), 2);

        const auto reply = m_server.request("PUT", "item/Update",
                                            itemBody(id, "Counted", "text", {{0, "count two"}, {0, "count three"}}), m_ann);
        QCOMPARE(reply.status, 200);
        QCOMPARE(countOf("count one"), 0);
        QCOMPARE(countOf("count two"), 2);
        QCOMPARE(countOf("count three"), 1);
        // Refused writes change no count.
        QCOMPARE(m_server.request("PUT", "item/Update", itemBody(id, "Stolen", "x", {{0, "count one"}}), m_bob).status, 403);
        QCOMPARE(countOf("count one"), 0);
        verifyCountsMatchLists();
    }

    // A file written by the first schema, without kept counts, gets them.
    void countsAreFilledWhenAnOlderFileIsUpgraded()
    {
        m_server.stop();
        {
            auto older = QSqlDatabase::addDatabase("QSQLITE", "older");
            older.setDatabaseName(QDir(m_server.dataDir()).filePath("server.sqlite"));
            QVERIFY(older.open());
            QSqlQuery query(older);
            for (const char *sql : {"DROP TABLE item_copies", "DROP TABLE sign_in_failures", "DROP TABLE practice_history", "DROP TABLE library_version",
                                    "DROP TABLE user_settings", "DROP INDEX practices_by_user",
                                    "DROP INDEX items_by_passage", "ALTER TABLE items DROP COLUMN passage_key",
                                    "ALTER TABLE tags DROP COLUMN item_count", "ALTER TABLE practices DROP COLUMN journal_from",
                                    "ALTER TABLE practices DROP COLUMN stability", "ALTER TABLE practices DROP COLUMN difficulty",
                                    "PRAGMA user_version = 1"})
                QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
            QVERIFY(query.exec("SELECT COUNT(*) FROM item_tags") && query.next() && query.value(0).toInt() > 20);
        }
        QSqlDatabase::removeDatabase("older");
        QVERIFY(m_server.restart());
        verifyCountsMatchLists();
        QVERIFY(countOf("Bible") >= 20);
    }

    void seedIsLoadedOnce()
    {
        const auto before = get("tag/get", m_ann);
        QVERIFY(m_server.restart());
        QCOMPARE(get("tag/get", m_ann), before);
    }
};

QTEST_GUILESS_MAIN(ServerLibraryTest)
#include "tst_server_library.moc"

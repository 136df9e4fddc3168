/*
 * Moves items, practice events and settings in and out of real servers over HTTP and compares what
 * comes back, in many tests on both database engines. startOn brings up a server on a fresh
 * database, and practise fills it with a fixed history for Ann and Bob, whose counts and dates the
 * export, import and removal tests rely on. Documents are compared as JSON, with ids and stamps
 * dropped or mapped where another account gets new ones. What no endpoint shows is read by sql
 * straight from the database startOn set up last.
 */
#include "json_helpers.h"
#include "server_reads.h"
#include "schedule.step.h"
#include "test_postgres.h"
#include "test_server.h"

#include <QDir>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

// A user's items and practice in and out through the real server, on SQLite
// and on PostgreSQL: many items in one request, the export of everything,
// its import, and the account removed.
class ServerTransferTest : public QObject
{
    Q_OBJECT

private:
    // One PostgreSQL instance serves the whole class; each test run gets a database of its own
    // inside it.
    TestPostgres m_postgres;
    // The number of PostgreSQL databases made so far, which is also the suffix of the newest one's
    // name. startOn raises it and sql reads it; 0 means the instance has not been started yet.
    int m_databases = 0;

    // Called from the _data slots of tests that run once per engine. It stands outside the slots
    // section, so Qt Test does not take it for a test itself.
    void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }

    // A fresh server on a fresh database of the engine.
    void startOn(const QString &engine, TestServer &server)
    {
        if (engine == "postgresql") {
            // PostgreSQL is started by the first test that asks for it, so a run of SQLite tests
            // alone does without it. The password is handed over in the environment and not in the
            // arguments, and has to be set before the server starts.
            if (m_databases == 0) {
                QVERIFY2(m_postgres.start(), qPrintable(m_postgres.errorString()));
                qputenv("KARDIA_DATABASE_PASSWORD", m_postgres.password().toUtf8());
            }
            // The counter goes up before the name is built, so the first database is "transfer1"
            // and m_databases keeps naming the newest one for sql.
            const QString url = m_postgres.createDatabase(QString("transfer%1").arg(++m_databases));
            QVERIFY2(!url.isEmpty(), qPrintable(m_postgres.errorString()));
            server.setExtraArguments({"--database", url});
        }
        QVERIFY(server.start());
    }

    // The first column of the first row of a query on the database of the
    // server startOn last started, as text: for what no endpoint shows.
    QString sql(const QString &engine, const TestServer &server, const QString &statement)
    {
        if (engine == "postgresql")
            return m_postgres.sql(QString("transfer%1").arg(m_databases), statement);
        QString value;
        {
            // The inner block destroys the query and the connection object before removeDatabase
            // below; Qt warns that a connection is still in use when either of them outlives it.
            auto database = QSqlDatabase::addDatabase("QSQLITE", "direct");
            database.setDatabaseName(QDir(server.dataDir()).filePath("server.sqlite"));
            QSqlQuery query(database);
            // A failed query, or one without a row, is logged and leaves the value empty, so a
            // caller that expects "0" fails instead of passing by chance.
            if (database.open() && query.exec(statement) && query.next())
                value = query.value(0).toString();
            else
                qWarning() << statement << query.lastError().text();
        }
        QSqlDatabase::removeDatabase("direct");
        return value;
    }

    // Each call makes a new id, so the result counts as a new event. To send the same event again
    // or to undo it, keep the object. The time is passed as text so that it can be compared with
    // the export letter by letter.
    static QJsonObject event(qint64 itemId, qint64 grade, const QString &at)
    {
        return {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"itemId", itemId}, {"grade", grade},
                {"at", at}};
    }

    static void grade(const TestServer &server, const QJsonObject &event, const QNetworkCookie &session)
    {
        const auto reply = server.request("POST", "practice/Grade", toJson(event), session);
        // The body is the failure message, so the server's reason for refusing a grade shows in
        // the test log.
        QVERIFY2(reply.status == 200, reply.body.constData());
    }

    // A refusal is only logged here; the comparison in the calling test is what fails then.
    static QJsonObject exported(const TestServer &server, const QNetworkCookie &session)
    {
        const auto reply = server.request("GET", "user/export", {}, session);
        if (reply.status != 200)
            qWarning() << "user/export" << reply.status << reply.body;
        return jsonObject(reply.body);
    }

    // Keeps the order of the document, so comparing two of these lists checks the order of the
    // events as well as their ids.
    static QStringList eventIds(const QJsonObject &document)
    {
        QStringList ids;
        for (const QJsonValue &event : document["events"].toArray())
            ids.append(event["id"].toString());
        return ids;
    }

    // A list entry without what another account or server gives it anew:
    // ids, creator and change stamps, and tag ids and counts.
    static QJsonObject portable(const QJsonValue &entry)
    {
        // What remains in this member is the schedule, so two entries are equal only when the
        // learner stands at the same point in both.
        QJsonObject practice = entry["practice"].toObject();
        practice.remove("userId");
        practice.remove("itemId");
        QStringList tags;
        for (const QJsonValue &tag : entry["itemWithTags"]["tags"].toArray())
            tags.append(tag["title"].toString());
        return {{"practice", practice}, {"title", entry["itemWithTags"]["item"]["title"]},
                {"content", entry["itemWithTags"]["item"]["content"]}, {"tags", QJsonArray::fromStringList(tags)}};
    }

    // The order of the list is kept, so a comparison also notices entries that changed places.
    static QJsonArray portableList(const QJsonObject &document)
    {
        QJsonArray entries;
        for (const QJsonValue &entry : document["practices"].toArray())
            entries.append(portable(entry));
        return entries;
    }

    // Ann's practice on a server: her own items, one Bob lists too, seed
    // items; grades with what was recalled, one taken back; adaptive
    // settings with a member of a newer application.
    struct Practised
    {
        // On Ann's list alone: it is removed with her account, and an import has to make it again
        // under a new id.
        qint64 ownItem = 0;
        // Made by Ann and listed by Bob too, so it outlives her account but loses its creator.
        qint64 sharedItem = 0;
        // In the library before Ann names it; her draft finds it and creates nothing.
        qint64 seedItem = 0;
        // The id of a grade that was taken back, which an export must not contain.
        QString undoneEvent;
    };

    // Leaves Ann with four listed items and ten events: three grades on each of three items and a
    // late one, with an eleventh taken back. Bob gets one item and one event. The tests count on
    // these numbers, down to reasons such as "practice 4" and "event 10", so a change here has to
    // be carried through to them.
    Practised practise(const TestServer &server, const QNetworkCookie &ann, const QNetworkCookie &bob)
    {
        Practised practised;
        QJsonObject settings{{"schedule", "adaptive"}, {"targetRecall", 0.85}, {"theme", "dark"}};
        if (server.request("PUT", "user/settings", toJson(settings), ann).status != 200)
            qWarning() << "user/settings refused";
        // The first two drafts become new items, while the other two name passages the library has
        // already. The answer keeps the order of the drafts, which is why the indices below pick
        // the right ids.
        const QJsonArray drafts{draft("Ann's saying", "Only Ann learns this.", {{0, "Ann's tag"}}),
                                draft("Shared saying", "Bob learns this too.", {{0, "Faith"}}),
                                draft("John 3:16", "KJV", {{0, "Bible"}}), draft("Ps 23:1-6", "kjv", {{0, "Bible"}})};
        const QJsonArray stored = jsonArray(server.request("POST", "item/CreateMany", many(drafts), ann).body);
        practised.ownItem = stored[0]["item"]["id"].toInteger();
        practised.sharedItem = stored[1]["item"]["id"].toInteger();
        practised.seedItem = stored[2]["item"]["id"].toInteger();
        // Bob lists the item Ann made and creates none; the body of this request is the bare id.
        server.request("POST", "practice/Create", QByteArray::number(practised.sharedItem), bob);
        // The day runs on across the items: 1 to 3 May for Ann's own, 4 to 6 May for the shared
        // one and 7 to 9 May for the seed item. importKeepsWhatIsListed repeats the dates of the
        // shared item literally.
        int day = 1;
        for (const qint64 item : {practised.ownItem, practised.sharedItem, practised.seedItem}) {
            for (const int g : {4, 5, 3}) {
                QJsonObject graded = event(item, g, QString("2025-05-%1T07:30:00.250Z").arg(day++, 2, 10, QChar('0')));
                // Grades 4, 5 and 3 give a recall of 0.9, 1.0 and 0.8. Only the grade of 5 carries
                // a rating and details, so the export is tested with and without these members.
                graded["recall"] = 0.5 + g / 10.0;
                if (g == 5) {
                    graded["rating"] = 4;
                    graded["detail"] = QJsonObject{{"words", 12}, {"fromMemory", 11}, {"firstLetters", true}};
                }
                grade(server, graded, ann);
            }
        }
        // An event sent late, older than those before it.
        grade(server, event(practised.seedItem, 2, "2025-04-30T21:00:00.000Z"), ann);
        // Kept in a variable because the undo needs the same id. Its time is later than that of
        // every other event, so it is the item's latest grade when it is taken back.
        const QJsonObject undone = event(practised.ownItem, 1, "2025-06-01T07:00:00.000Z");
        grade(server, undone, ann);
        practised.undoneEvent = undone["id"].toString();
        server.request("POST", "practice/Undo", toJson({{"id", practised.undoneEvent}}), ann);
        // Later than Ann's three grades of the same item, so it is folded last when her events are
        // imported into Bob's account.
        grade(server, event(practised.sharedItem, 4, "2025-05-20T07:00:00.000Z"), bob);
        return practised;
    }

    // The library's item of that title and content, 0 when there is none.
    static qint64 libraryItem(const TestServer &server, const QString &title, const QString &content,
                              const QNetworkCookie &session)
    {
        // Goes through the items of one tag after another and returns the first match. Title and
        // content have to be spelled as the library stores them: "Psalms 23:1-6" is found, the
        // short form "Ps 23:1-6" is not.
        for (const QJsonValue &tag : get(server, "tag/get", session)) {
            for (const QJsonValue &entry : get(server, QString("item/getByTag/%1").arg(tag["id"].toInteger()), session)) {
                if (entry["item"]["title"].toString() == title && entry["item"]["content"].toString() == content)
                    return entry["item"]["id"].toInteger();
            }
        }
        return 0;
    }

    // The ids come in list order, so the tests can check places as well as membership.
    static QList<qint64> listedIds(const TestServer &server, const QNetworkCookie &session)
    {
        QList<qint64> ids;
        for (const QJsonValue &entry : get(server, "practice/Get", session))
            ids.append(entry["practice"]["itemId"].toInteger());
        return ids;
    }

    // One element of an "item/CreateMany" body, as "item/Create" takes it.
    static QJsonValue draft(const QString &title, const QString &content, const QList<QPair<qint64, QString>> &tags)
    {
        // Built by itemBody and parsed back, so an element of a batch has the same shape as the
        // body for a single item. A tag with id 0 is named by its title and is made if it does not
        // exist; any other id has to belong to a tag the server knows.
        return jsonObject(itemBody(0, title, content, tags));
    }

    static QByteArray many(const QJsonArray &drafts) { return QJsonDocument(drafts).toJson(QJsonDocument::Compact); }

    static QStringList tagTitles(const QJsonValue &itemWithTags)
    {
        QStringList titles;
        for (const QJsonValue &tag : itemWithTags["tags"].toArray())
            titles.append(tag["title"].toString());
        return titles;
    }

    // What a write may change: the tags with their counts, the items of
    // every tag and the user's list.
    static QJsonArray libraryAndList(const TestServer &server, const QNetworkCookie &session)
    {
        // All of it goes into one array, so a single comparison before and after a refused write
        // shows a leftover tag, a changed count, a stray tagged item or a moved entry.
        QJsonArray state{get(server, "tag/get", session), get(server, "practice/Get", session)};
        for (const QJsonValue &tag : get(server, "tag/get", session))
            state.append(get(server, QString("item/getByTag/%1").arg(tag["id"].toInteger()), session));
        return state;
    }

private Q_SLOTS:
    void createManyStoresEachInOrderOnTheList_data() { engines(); }
    void createManyStoresEachInOrderOnTheList()
    {
        QFETCH(QString, engine);
        TestServer server;
        startOn(engine, server);
        const auto ann = server.signIn("ann@example.org");
        // One draft names this tag by its id, while the new "batch tag" goes by title in two
        // drafts. Both of those have to end up with the same tag, which the count of 2 further
        // down shows.
        const qint64 faith = tagId(server, "Faith", ann);
        const QJsonArray drafts{draft("First saying", "One.", {{faith, "Faith"}, {0, "batch tag"}}),
                                draft("Jn 3:17", "KJV", {{0, "Bible"}}),
                                draft("Second saying", "Two.", {{0, "batch tag"}})};

        const auto reply = server.request("POST", "item/CreateMany", many(drafts), ann);
        QCOMPARE(reply.status, 200);
        const QJsonArray stored = jsonArray(reply.body);
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[0]["item"]["title"].toString(), "First saying");
        QCOMPARE(tagTitles(stored[0]), QStringList({"Faith", "batch tag"}));
        // A passage the library lacks is created as written, like any item.
        QCOMPARE(stored[1]["item"]["title"].toString(), "Jn 3:17");
        QCOMPARE(tagTitles(stored[1]), QStringList({"Bible"}));
        QCOMPARE(stored[2]["item"]["content"].toString(), "Two.");
        // The counts in the answer are those after the whole batch.
        QCOMPARE(stored[2]["tags"][0]["count"].toInteger(), 2);
        // The test does not know Ann's user id, so it takes the first item's changedBy as the
        // value every createdBy has to match.
        for (const QJsonValue &entry : stored)
            QCOMPARE(entry["item"]["createdBy"].toInteger(), stored[0]["item"]["changedBy"].toInteger());

        // On the caller's list in the order sent, each with a fresh schedule.
        const auto list = get(server, "practice/Get", ann);
        QCOMPARE(list.size(), 3);
        // No repetitions and an ease of 2.5 are where an ungraded entry starts.
        for (qsizetype i = 0; i < 3; ++i) {
            QCOMPARE(list[i]["itemWithTags"], stored[i]);
            QCOMPARE(list[i]["practice"]["repetition"].toInteger(), 0);
            QCOMPARE(list[i]["practice"]["ease"].toDouble(), 2.5);
        }
        // The batch is put on the caller's list only, though the items themselves are in the
        // common library.
        QVERIFY(get(server, "practice/Get", server.signIn("bob@example.org")).isEmpty());
    }

    void createManyUsesTheLibrarysPassage_data() { engines(); }
    void createManyUsesTheLibrarysPassage()
    {
        QFETCH(QString, engine);
        TestServer server;
        startOn(engine, server);
        const auto ann = server.signIn("ann@example.org");
        const qint64 bible = tagId(server, "Bible", ann);
        const qint64 john = libraryItem(server, "John 3:16", "KJV", ann);
        const qint64 psalm = libraryItem(server, "Psalms 23:1-6", "KJV", ann);
        // libraryItem gives 0 when it finds nothing; without this check, a library lacking these
        // passages would show up only as confusing mismatches further down.
        QVERIFY(john > 0 && psalm > 0);
        // Taken before the batch, because the growth of this tag is counted at the end.
        const QJsonArray johnBefore = get(server, QString("item/getByTag/%1").arg(bible), ann);

        // However the reference is written and the tag named, the library's
        // item, with its own tags; a new passage named twice is one item.
        const QJsonArray drafts{draft("jn 3:16", "kjv", {{0, "bible"}, {0, "unused tag"}}),
                                draft("Psalm 23:1–6", "KJV", {{bible, "Bible"}}),
                                draft("Rom 8:29", "KJV", {{0, "Bible"}}),
                                draft("Romans 8:29", "kjv", {{bible, "Bible"}}),
                                // Not a passage without the tag, nor in another version.
                                draft("John 3:16", "KJV", {{0, "Love"}}),
                                draft("John 3:16", "WEB", {{0, "Bible"}})};
        // Six drafts come to five items: the first two are the library's, the next two are one new
        // passage in two spellings, and the last two are separate new items. The answer still has
        // one element for each draft, so its indices match those of the drafts.
        const auto reply = server.request("POST", "item/CreateMany", many(drafts), ann);
        QCOMPARE(reply.status, 200);
        const QJsonArray stored = jsonArray(reply.body);
        QCOMPARE(stored.size(), drafts.size());
        QCOMPARE(stored[0]["item"]["id"].toInteger(), john);
        QCOMPARE(stored[0]["item"]["title"].toString(), "John 3:16");
        // These are the tags the library's item had already; the draft's "unused tag" is not added
        // to them.
        QCOMPARE(tagTitles(stored[0]), QStringList({"Bible", "Love", "Gospels", "Faith"}));
        QCOMPARE(stored[1]["item"]["id"].toInteger(), psalm);
        QCOMPARE(stored[3]["item"]["id"].toInteger(), stored[2]["item"]["id"].toInteger());
        for (const int created : {2, 4, 5})
            QVERIFY(!QList<qint64>({john, psalm}).contains(stored[created]["item"]["id"].toInteger()));
        QVERIFY(stored[4]["item"]["id"].toInteger() != stored[5]["item"]["id"].toInteger());
        // A reused item's tags are left alone: nothing new for "unused tag".
        QCOMPARE(tagId(server, "unused tag", ann), 0);
        // The tag gains two items: Romans 8:29, counted once for its two drafts, and John 3:16 in
        // the WEB version. The draft tagged "Love" does not count here.
        QCOMPARE(get(server, QString("item/getByTag/%1").arg(bible), ann).size(), johnBefore.size() + 2);

        // Each item is listed once, in the order first sent.
        const QList<qint64> ids{john, psalm, stored[2]["item"]["id"].toInteger(), stored[4]["item"]["id"].toInteger(),
                                stored[5]["item"]["id"].toInteger()};
        QCOMPARE(listedIds(server, ann), ids);
    }

    void createManyKeepsAnEntryAlreadyListed()
    {
        TestServer server;
        QVERIFY(server.start());
        const auto ann = server.signIn("ann@example.org");
        const qint64 john = libraryItem(server, "John 3:16", "KJV", ann);
        const auto made = server.request("POST", "item/Create", itemBody(0, "Mine", "Text.", {}), ann);
        const qint64 mine = jsonObject(made.body).value("item")["id"].toInteger();
        // Puts the passage behind the item just made, so the list reads "Mine", then John 3:16,
        // before the batch is sent.
        QCOMPARE(server.request("POST", "practice/Create", QByteArray::number(john), ann).status, 200);
        // One grade moves the schedule away from its starting values; an entry that was made anew
        // by the batch would then be noticed.
        const QJsonObject graded{{"id", "6f1c2d3e-4a5b-4c6d-8e7f-000000000001"}, {"itemId", john}, {"grade", 5},
                                 {"at", "2026-03-01T08:00:00.000Z"}};
        QCOMPARE(server.request("POST", "practice/Grade", toJson(graded), ann).status, 200);
        const QJsonArray before = get(server, "practice/Get", ann);

        // The new item is sent first and the listed passage second. The passage still keeps its
        // second place, and the new item goes to the end of the list.
        const QJsonArray drafts{draft("New one", "Text.", {}), draft("John 3:16", "KJV", {{0, "Bible"}})};
        QCOMPARE(server.request("POST", "item/CreateMany", many(drafts), ann).status, 200);
        const QJsonArray after = get(server, "practice/Get", ann);
        QCOMPARE(after.size(), 3);
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[1]["practice"], before[1]["practice"]);
        QCOMPARE(after[1]["practice"]["itemId"].toInteger(), john);
        QCOMPARE(after[0]["practice"]["itemId"].toInteger(), mine);
        QCOMPARE(after[2]["itemWithTags"]["item"]["title"].toString(), "New one");
    }

    void aBadItemStoresNothingAndIsNamed_data()
    {
        QTest::addColumn<QJsonValue>("bad");
        QTest::addColumn<QString>("reason");
        // Reasons count from one: the spoilt draft stands at index 2 of the batch, which makes it
        // "item 3".
        QTest::newRow("empty title") << draft("", "text", {}) << "item 3: the title must be 1 to 100 characters long";
        QTest::newRow("empty content") << draft("title", "", {}) << "item 3: the content must not be empty";
        QTest::newRow("not an object") << QJsonValue("an item") << "item 3: each item must be an object";
        // The members are capitalised, which the server reads too, so the missing tags are what
        // gets refused; the reason names the member in lower case.
        QTest::newRow("no tags") << QJsonValue(QJsonObject{{"Item", QJsonObject{{"Title", "t"}, {"Content", "c"}}}})
                                 << "item 3: missing member \"tags\"";
        // Found only once the first two are written: they go back too.
        QTest::newRow("unknown tag id") << draft("title", "text", {{999999, ""}}) << "item 3: unknown tag 999999";
    }

    void aBadItemStoresNothingAndIsNamed()
    {
        QFETCH(QJsonValue, bad);
        QFETCH(QString, reason);
        // The rows carry the bad drafts, so the engines are looped over in here: each row runs on
        // a fresh server of either engine.
        for (const QString engine : {"sqlite", "postgresql"}) {
            TestServer server;
            startOn(engine, server);
            const auto ann = server.signIn("ann@example.org");
            const QJsonArray before = libraryAndList(server, ann);
            // The drafts before the bad one would leave a new tag and two new items behind, so the
            // comparison below fails unless the whole batch is undone. The one after it must not
            // be stored either.
            const QJsonArray drafts{draft("Fine", "text", {{0, "tag of a failed batch"}}),
                                    draft("Rom 8:30", "KJV", {{0, "Bible"}}), bad, draft("After", "text", {})};
            const auto reply = server.request("POST", "item/CreateMany", many(drafts), ann);
            QCOMPARE(reply.status, 400);
            QCOMPARE(errorReason(reply.body), reason);
            QCOMPARE(libraryAndList(server, ann), before);
        }
    }

    void batchSizes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        // Both size rows use this array. many() turns it into bytes at once, so the element
        // appended later does not reach the body of the "500" row.
        QJsonArray full;
        for (int n = 1; n <= 500; ++n)
            full.append(draft(QString("Line %1").arg(n), "text", {{0, "Imported"}}));
        QTest::newRow("500") << many(full) << 200 << QString();
        full.append(draft("Line 501", "text", {}));
        QTest::newRow("501") << many(full) << 413 << "at most 500 items in one request";
        QTest::newRow("none") << QByteArray("[]") << 400 << "the body must hold at least one item";
        QTest::newRow("an object") << itemBody(0, "t", "c", {}) << 400 << "the body must be a JSON array of items";
        QTest::newRow("no JSON") << QByteArray("[{") << 400 << "the body is not valid JSON";
    }

    void batchSizes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, reason);
        TestServer server;
        QVERIFY(server.start());
        const auto ann = server.signIn("ann@example.org");
        const auto reply = server.request("POST", "item/CreateMany", body, ann);
        QCOMPARE(reply.status, status);
        if (status == 200) {
            const QJsonArray stored = jsonArray(reply.body);
            QCOMPARE(stored.size(), 500);
            QCOMPARE(stored.last()["item"]["title"].toString(), "Line 500");
            QCOMPARE(listedIds(server, ann).size(), 500);
        } else {
            QCOMPARE(errorReason(reply.body), reason);
            QCOMPARE(reply.headerValues("Kardia-Refusal"), QList<QByteArray>{"1"});
            QVERIFY(listedIds(server, ann).isEmpty());
        }
        // The body makes no difference without a session: the oversized and the broken one get 401
        // as well, so the session is checked first.
        QCOMPARE(server.request("POST", "item/CreateMany", body).status, 401);
    }

    // A file from before passages were keyed finds the library's passages too.
    void passagesOfAnUpgradedFileAreFound()
    {
        TestServer server;
        QVERIFY(server.start());
        const auto ann = server.signIn("ann@example.org");
        const qint64 psalm = libraryItem(server, "Psalms 23:1-6", "KJV", ann);
        // The file is altered below through a connection of the test's own, so the server must
        // have let go of it.
        server.stop();
        {
            auto older = QSqlDatabase::addDatabase("QSQLITE", "older");
            older.setDatabaseName(QDir(server.dataDir()).filePath("server.sqlite"));
            QVERIFY(older.open());
            // Takes the file back to the earlier schema. The index goes first because SQLite
            // refuses to drop a column that an index uses, and the lower user_version makes the
            // next start upgrade the file.
            QSqlQuery query(older);
            for (const char *sql : {"DROP INDEX items_by_passage", "ALTER TABLE items DROP COLUMN passage_key",
                                    "PRAGMA user_version = 8"})
                QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        }
        // Comes after the inner block, once query and connection object are gone, and before the
        // restart, so the test no longer holds the file when the server opens it.
        QSqlDatabase::removeDatabase("older");
        QVERIFY(server.restart());
        // The reference is in a short form, so comparing titles would not find the item; the
        // restart has to have filled in the passage keys.
        const auto reply = server.request("POST", "item/CreateMany", many({draft("ps 23:1-6", "KJV", {{0, "Bible"}})}), ann);
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonArray(reply.body).at(0)["item"]["id"].toInteger(), psalm);
    }

    void exportHoldsTheCallersOwnData_data() { engines(); }
    void exportHoldsTheCallersOwnData()
    {
        QFETCH(QString, engine);
        TestServer server;
        startOn(engine, server);
        const auto ann = server.signIn("ann@example.org");
        const auto bob = server.signIn("bob@example.org");
        const Practised practised = practise(server, ann, bob);

        const auto reply = server.request("GET", "user/export", {}, ann);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.headerValues("Content-Type"), QList<QByteArray>{"application/json"});
        const QJsonObject document = jsonObject(reply.body);
        // QJsonObject returns its keys sorted, so this list is alphabetical. A member added to the
        // export has to be put in at its sorted place.
        QCOMPARE(document.keys(), QStringList({"events", "exportedAt", "format", "practices", "recordings", "settings"}));
        QCOMPARE(document["format"].toInt(), 1);
        const QDateTime exportedAt = QDateTime::fromString(document["exportedAt"].toString(), Qt::ISODateWithMs);
        // The time is read as UTC only if the text says so, for example with a closing Z; without
        // a zone it would count as local time.
        QCOMPARE(exportedAt.timeSpec(), Qt::UTC);
        QVERIFY(qAbs(exportedAt.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        QCOMPARE(document["practices"].toArray(), get(server, "practice/Get", ann));
        QCOMPARE(document["settings"].toObject(), jsonObject(server.request("GET", "user/settings", {}, ann).body));
        QCOMPARE(document["recordings"].toArray(), QJsonArray());

        // Every event Ann kept and did not take back, as she sent it, oldest first.
        const QJsonArray events = document["events"].toArray();
        // Nine grades and the late one; the event taken back is left out.
        QCOMPARE(events.size(), 10);
        QVERIFY(!eventIds(document).contains(practised.undoneEvent));
        for (qsizetype i = 1; i < events.size(); ++i)
            QVERIFY(events[i - 1]["at"].toString() <= events[i]["at"].toString());
        // The late event comes first by its time, though it was sent after nine others. Its id is
        // copied from the answer because practise does not return it. Comparing the whole object
        // also shows that members that were not sent, such as the recall, are not added.
        QCOMPARE(events[0].toObject(), QJsonObject({{"id", events[0]["id"]}, {"itemId", practised.seedItem},
                                                    {"grade", 2}, {"at", "2025-04-30T21:00:00.000Z"}}));
        // After 30 April and 1 May, the third event is the grade of 5 from 2 May, the first one
        // with a rating and details. Its recall is 0.5 + 5 / 10 = 1.0.
        const QJsonObject rated = events[2].toObject();
        QCOMPARE(rated["rating"].toInt(), 4);
        QCOMPARE(rated["recall"].toDouble(), 1.0);
        QCOMPARE(rated["detail"].toObject(), QJsonObject({{"words", 12}, {"fromMemory", 11}, {"firstLetters", true}}));
        // Each event reads as "practice/Grade" takes it: sent again, it is the same.
        QCOMPARE(server.request("POST", "practice/Grade", toJson(rated), ann).status, 200);
        QCOMPARE(exported(server, ann)["events"].toArray(), events);

        // Bob's holds his alone, though he shares an item with Ann.
        const QJsonObject bobs = exported(server, bob);
        QCOMPARE(bobs["practices"].toArray().size(), 1);
        QCOMPARE(bobs["events"].toArray().size(), 1);
        QVERIFY(!eventIds(document).contains(bobs["events"][0]["id"].toString()));
        // Bob has not stored any settings in this test, so his export shows the defaults.
        QCOMPARE(bobs["settings"].toObject(), QJsonObject({{"schedule", "classic"}, {"targetRecall", 0.9}}));
        QCOMPARE(server.request("GET", "user/export").status, 401);
    }

    // Export, leave, come back under the same address, import: the list and
    // its history as they were, twice imported no different from once.
    void exportDeleteImportRestores_data() { engines(); }
    void exportDeleteImportRestores()
    {
        QFETCH(QString, engine);
        TestServer server;
        startOn(engine, server);
        auto ann = server.signIn("ann@example.org");
        const auto bob = server.signIn("bob@example.org");
        const Practised practised = practise(server, ann, bob);
        // Kept as the raw bytes and sent back unchanged, the way a saved file would be.
        const QByteArray file = server.request("GET", "user/export", {}, ann).body;
        const QJsonObject before = jsonObject(file);
        // Fetched now because the journal is removed together with the account.
        const QJsonObject history = jsonObject(server.request("GET", "practice/History", {}, ann).body);

        QCOMPARE(server.request("DELETE", "user/account", {}, ann).status, 200);
        // The old cookie ended with the account. Signing in under the same address makes a new,
        // empty one, so the variable takes over its session.
        ann = server.signIn("ann@example.org");
        QVERIFY(get(server, "practice/Get", ann).isEmpty());
        const auto imported = server.request("POST", "user/import", file, ann);
        QCOMPARE(imported.status, 200);
        const QJsonObject answer = jsonObject(imported.body);
        QCOMPARE(answer["items"].toInt(), 4);
        QCOMPARE(answer["events"].toInt(), 10);
        // Maps each item id in the file to the id it has after the import. JSON member names are
        // strings, hence the conversions from numbers wherever it is read.
        const QJsonObject itemIds = answer["itemIds"].toObject();
        QCOMPARE(itemIds.size(), 4);
        // The one Bob keeps and the library's are the same items; Ann's own
        // went with her account and is made again, hers.
        QCOMPARE(itemIds[QString::number(practised.sharedItem)].toInteger(), practised.sharedItem);
        QCOMPARE(itemIds[QString::number(practised.seedItem)].toInteger(), practised.seedItem);
        const QJsonObject after = exported(server, ann);
        const QJsonValue own = after["practices"][0];
        // Ann's own item heads the list. Its creator has to be the user who practises it, which
        // ties it to the new account and not to the removed one.
        QCOMPARE(own["itemWithTags"]["item"]["id"], itemIds[QString::number(practised.ownItem)]);
        QCOMPARE(own["itemWithTags"]["item"]["createdBy"], own["practice"]["userId"]);

        QCOMPARE(portableList(after), portableList(before));
        QCOMPARE(after["settings"], before["settings"]);
        QCOMPARE(eventIds(after), eventIds(before));
        for (qsizetype i = 0; i < before["events"].toArray().size(); ++i) {
            // Only the item id may differ: once it is mapped, the event's id, time, grade and
            // details have to match exactly.
            QJsonObject event = before["events"][i].toObject();
            event["itemId"] = itemIds[QString::number(event["itemId"].toInteger())];
            QCOMPARE(after["events"][i].toObject(), event);
        }
        // The journal holds each event with the schedule it left, as before.
        const QJsonObject historyAfter = jsonObject(server.request("GET", "practice/History", {}, ann).body);
        // Makes two journals comparable: the rows lose their own ids, which are given anew, and
        // are sorted by event id, since the late event was sent last at first but comes first in
        // the exported file. With map set, item ids are translated as well.
        const auto journal = [&itemIds](const QJsonObject &page, bool map) {
            QList<QJsonObject> rows;
            for (const QJsonValue &value : page["rows"].toArray()) {
                QJsonObject row = value.toObject();
                row.remove("id");
                if (map)
                    row["itemId"] = itemIds[QString::number(row["itemId"].toInteger())];
                rows.append(row);
            }
            std::sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return a["eventId"].toString() < b["eventId"].toString();
            });
            return rows;
        };
        // Only the earlier journal is mapped, as the new one holds the new item ids already.
        QCOMPARE(journal(historyAfter, false), journal(history, true));

        // A second import adds nothing.
        const auto again = server.request("POST", "user/import", file, ann);
        QCOMPARE(again.status, 200);
        // The counts are of what was added, so both are 0 the second time. The map of ids is still
        // complete, so a client can follow its items after a repeated import too.
        QCOMPARE(jsonObject(again.body)["items"].toInt(), 0);
        QCOMPARE(jsonObject(again.body)["events"].toInt(), 0);
        QCOMPARE(jsonObject(again.body)["itemIds"].toObject(), itemIds);
        QCOMPARE(exported(server, ann)["practices"], after["practices"]);
        QCOMPARE(exported(server, ann)["events"], after["events"]);
    }

    // Into an account that has a list already: its entries stay where they
    // are and follow the events that came in; the new ones follow them with
    // the schedules exported, and the account's own settings are kept.
    void importKeepsWhatIsListed()
    {
        TestServer server;
        QVERIFY(server.start());
        const auto ann = server.signIn("ann@example.org");
        const auto bob = server.signIn("bob@example.org");
        const Practised practised = practise(server, ann, bob);
        // Stored explicitly, so that the account has settings of its own to keep against the
        // adaptive ones in Ann's file.
        QCOMPARE(server.request("PUT", "user/settings", R"({"schedule":"classic"})", bob).status, 200);
        const QJsonObject annsExport = exported(server, ann);
        const QJsonObject bobsBefore = exported(server, bob);

        const auto reply = server.request("POST", "user/import", toJson(annsExport), bob);
        QCOMPARE(reply.status, 200);
        // Ann's file lists four items and Bob has the shared one already, so three are new to him.
        // All ten events are new, including her three on that item.
        QCOMPARE(jsonObject(reply.body)["items"].toInt(), 3);
        QCOMPARE(jsonObject(reply.body)["events"].toInt(), 10);
        const QJsonObject bobs = exported(server, bob);
        QCOMPARE(bobs["settings"], bobsBefore["settings"]);
        // Every item is Ann's: nothing was copied.
        const QJsonArray anns = annsExport["practices"].toArray();
        const QJsonArray listed = bobs["practices"].toArray();
        QCOMPARE(listed.size(), 4);
        // Pairs of places, Bob's and then Ann's. The shared item stays first with Bob though it is
        // second with Ann; her other three follow in the order she had them.
        for (const auto &[mine, hers] : {std::pair{0, 1}, {1, 0}, {2, 2}, {3, 3}})
            QCOMPARE(listed[mine]["itemWithTags"]["item"]["id"], anns[hers]["itemWithTags"]["item"]["id"]);
        for (const int entry : {1, 2, 3})
            QCOMPARE(portable(listed[entry])["practice"], portable(anns[entry == 1 ? 0 : entry])["practice"]);
        // Bob's own entry is the fold of his event and Ann's three, by his classic schedule.
        QCOMPARE(bobs["events"].toArray().size(), 11);
        // The events are taken in order of time: Ann's of 4 to 6 May, then Bob's of 20 May,
        // although his was stored before hers came in. The expected value comes from superMemo2
        // itself, so what is tested here is the choice and order of the events, not the formula.
        Schedule folded;
        for (const auto &[g, at] : {std::pair{4, "2025-05-04T07:30:00.250Z"}, {5, "2025-05-05T07:30:00.250Z"},
                                    {3, "2025-05-06T07:30:00.250Z"}, {4, "2025-05-20T07:00:00.000Z"}})
            folded = superMemo2(folded, g, at);
        QCOMPARE(listed[0]["practice"]["itemId"].toInteger(), practised.sharedItem);
        QCOMPARE(Schedule::fromJson(listed[0]["practice"].toObject()), folded);
    }

    // The document with the member at `path` ("practices/-1/practice/ease",
    // -1 the last element) set to `value`, or removed when it is undefined.
    static QJsonValue changed(const QJsonValue &node, QStringList path, const QJsonValue &value)
    {
        // Takes one step of the path per call. The path is passed by value because each call uses
        // up its first part, and JSON values are copies, so every level has to write the changed
        // child back into its own container.
        const QString key = path.takeFirst();
        if (node.isArray()) {
            QJsonArray array = node.toArray();
            // With ten events, "events/-1/grade" goes to index 9 and from there to the member
            // "grade".
            const qsizetype i = key == "-1" ? array.size() - 1 : key.toInt();
            array.replace(i, path.isEmpty() ? value : changed(array.at(i), path, value));
            return array;
        }
        QJsonObject object = node.toObject();
        if (!path.isEmpty())
            object[key] = changed(object.value(key), path, value);
        else if (value.isUndefined())
            object.remove(key);
        else
            object[key] = value;
        return object;
    }

    void badImportsStoreNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("reason");
        // Tells changed to remove the member. Null could not serve for this, as it is a value a
        // document may hold.
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("another format") << "format" << QJsonValue(2) << "unknown export format 2";
        QTest::newRow("no format") << "format" << none << "missing member \"format\"";
        QTest::newRow("no events") << "events" << none << "missing member \"events\"";
        QTest::newRow("practices an object") << "practices" << QJsonValue(QJsonObject()) << "\"practices\" must be an array";
        // The last of each list is spoilt, so all before it would have been written.
        QTest::newRow("a practice without its item") << "practices/-1/itemWithTags" << none
                                                     << "practice 4: missing member \"itemWithTags\"";
        QTest::newRow("an ease below the floor") << "practices/-1/practice/ease" << QJsonValue(1.0)
                                                 << "practice 4: \"ease\" must be a number of at least 1.3";
        QTest::newRow("an item without a title") << "practices/-1/itemWithTags/item/title" << none
                                                 << "practice 4: missing member \"title\"";
        // The title is one character long and is still refused for its length, so a blank does not
        // count towards it.
        QTest::newRow("a blank tag") << "practices/-1/itemWithTags/tags/0/title" << QJsonValue(" ")
                                     << "practice 4: a tag's title must be 1 to 100 characters long";
        QTest::newRow("a grade of 9") << "events/-1/grade" << QJsonValue(9) << "event 10: \"grade\" must be 1 to 6";
        QTest::newRow("an event id that is no UUID") << "events/-1/id" << QJsonValue("42")
                                                     << "event 10: \"id\" must be a UUID";
        QTest::newRow("an event not an object") << "events/-1" << QJsonValue(7) << "event 10: must be an object";
        QTest::newRow("settings out of bounds") << "settings/targetRecall" << QJsonValue(2)
                                                << "settings: \"targetRecall\" must be a number from 0.8 to 0.97";
    }

    void badImportsStoreNothing()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(QString, reason);
        TestServer server;
        QVERIFY(server.start());
        const auto ann = server.signIn("ann@example.org");
        // Gives the export its four practices and ten events; the rows spoil the last of them, and
        // the numbers in their reasons follow from that.
        practise(server, ann, server.signIn("bob@example.org"));
        const QJsonObject document = changed(exported(server, ann), path.split('/'), value).toObject();
        // A third account with an empty list imports the file, so any entry, event or setting that
        // got stored would show in its export.
        const auto cy = server.signIn("cy@example.org");
        QJsonObject before = exported(server, cy);
        const QJsonArray library = libraryAndList(server, cy);

        const auto reply = server.request("POST", "user/import", toJson(document), cy);
        QCOMPARE(reply.status, 400);
        QCOMPARE(errorReason(reply.body), reason);
        QJsonObject after = exported(server, cy);
        // The time of export differs between the two documents whatever the import did, so it is
        // left out of the comparison.
        for (auto *unstamped : {&before, &after})
            unstamped->remove("exportedAt");
        QCOMPARE(after, before);
        QCOMPARE(libraryAndList(server, cy), library);
    }

    void importBodiesUpTo64MiB()
    {
        TestServer server;
        QVERIFY(server.start());
        const auto ann = server.signIn("ann@example.org");
        const qint64 item = jsonArray(server.request("POST", "item/CreateMany", many({draft("Long practised", "Text.", {})}), ann).body)
                                .at(0)["item"]["id"].toInteger();
        // The account's own export serves as the frame, and only its events are replaced, so the
        // rest of the document is sure to be well formed.
        QJsonObject document = exported(server, ann);
        // Some 3 MB: more than any other route takes.
        QJsonArray events;
        // The events are an hour apart, so 30000 of them span 1250 days with rising, distinct
        // times. The grades run through 1 to 6 again and again.
        const QDateTime start(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC);
        for (int n = 0; n < 30000; ++n)
            events.append(event(item, 1 + n % 6, start.addSecs(n * 3600).toString(Qt::ISODateWithMs)));
        document["events"] = events;
        const QByteArray body = toJson(document);
        // Guards the point of the test: a body that shrank below 2 MiB would say nothing about the
        // larger limit of this route.
        QVERIFY(body.size() > 2 * 1024 * 1024);
        const auto reply = server.request("POST", "user/import", body, ann);
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonObject(reply.body)["events"].toInt(), 30000);
        // The entry was listed: it keeps its place and folds them all.
        const QJsonArray list = get(server, "practice/Get", ann);
        QCOMPARE(list.size(), 1);
        // The last change carries the time of the last event, so the fold went through to the end.
        QCOMPARE(list[0]["practice"]["lastChange"], events.last()["at"]);

        // The padding alone is 64 MiB, so the JSON around it takes the body just past the limit.
        // The document has a known format, so its size is what the server refuses.
        const QByteArray huge = "{\"format\":1,\"padding\":\"" + QByteArray(64 * 1024 * 1024, 'x') + "\"}";
        const auto refused = server.request("POST", "user/import", huge, ann);
        QCOMPARE(refused.status, 413);
        QCOMPARE(errorReason(refused.body), "the body is larger than 64 MiB");
        // The server goes on answering, with the session still valid, after it turned down the
        // oversized body.
        QCOMPARE(server.request("GET", "user/export", {}, ann).status, 200);
    }

    // Leaving: the list, history and settings go, and the items only the
    // leaver used; the items others use stay, without their creator.
    void accountRemovalRemovesWhatWasNamed_data() { engines(); }
    void accountRemovalRemovesWhatWasNamed()
    {
        QFETCH(QString, engine);
        TestServer server;
        startOn(engine, server);
        const auto ann = server.signIn("ann@example.org");
        // A second session of the same account, as on another device; removing the account through
        // the first has to end this one too.
        const auto annElsewhere = server.signIn("ann@example.org");
        const auto bob = server.signIn("bob@example.org");
        const Practised practised = practise(server, ann, bob);
        // An item Ann made and took off her list again, that nobody lists.
        const qint64 dropped = jsonArray(server.request("POST", "item/CreateMany", many({draft("Dropped", "Text.", {})}), ann).body)
                                   .at(0)["item"]["id"].toInteger();
        // Takes the item off the list only. The item itself stays, with Ann as its creator, and
        // the removal below has to find it without the help of her list.
        QCOMPARE(server.request("DELETE", QString("practice/Delete/%1").arg(dropped), {}, ann).status, 200);
        // Read before the account goes, as the row that holds the id is removed with it.
        const QString annId = sql(engine, server, "SELECT id FROM users WHERE email = 'ann@example.org'");
        const QJsonArray bobsList = get(server, "practice/Get", bob);
        // The removal has to reach the sessions in memory as well: one forgotten there would still
        // be answered with 200 below.
        for (const auto &session : {ann, annElsewhere})
            QCOMPARE(server.request("GET", "practice/Get", {}, session).status, 200); // both sessions now kept in memory

        const auto reply = server.request("DELETE", "user/account", {}, ann);
        QCOMPARE(reply.status, 200);
        // Removed are Ann's own item and the dropped one; kept is the shared item. The two library
        // passages she practised count in neither number, as she did not make them.
        QCOMPARE(jsonObject(reply.body), QJsonObject({{"removedItems", 2}, {"keptItems", 1}}));
        // A lifetime of 0 makes the client drop its cookie at once.
        QVERIFY(reply.headerValues("Set-Cookie").value(0).contains("Max-Age=0"));

        // Every session of Ann has ended.
        for (const auto &session : {ann, annElsewhere}) {
            QCOMPARE(server.request("GET", "practice/Get", {}, session).status, 401);
            QCOMPARE(server.request("DELETE", "user/account", {}, session).status, 401);
        }
        // Her own items are gone, the tag only they carried too; the shared
        // one stays, as does the library's, with no trace of her.
        QCOMPARE(tagId(server, "Ann's tag", bob), 0);
        QCOMPARE(libraryItem(server, "Ann's saying", "Only Ann learns this.", bob), 0);
        QCOMPARE(libraryItem(server, "Dropped", "Text.", bob), 0);
        QCOMPARE(libraryItem(server, "Shared saying", "Bob learns this too.", bob), practised.sharedItem);
        QCOMPARE(libraryItem(server, "John 3:16", "KJV", bob), practised.seedItem);
        const QJsonArray bobsNow = get(server, "practice/Get", bob);
        QCOMPARE(bobsNow.size(), 1);
        // Bob's schedule for the shared item is untouched by Ann's leaving.
        QCOMPARE(bobsNow[0]["practice"], bobsList[0]["practice"]);
        // The expected item is the earlier one with both user ids set to 0, so title, content and
        // any other member have to be unchanged.
        QJsonObject shared = bobsList[0]["itemWithTags"]["item"].toObject();
        shared["createdBy"] = 0;
        shared["changedBy"] = 0;
        QCOMPARE(bobsNow[0]["itemWithTags"]["item"].toObject(), shared);
        // The count kept with each tag has to agree with the items found under it, which fails if
        // removed items were not subtracted.
        for (const QJsonValue &tag : get(server, "tag/get", bob))
            QCOMPARE(tag["count"].toInteger(), qint64(get(server, QString("item/getByTag/%1").arg(tag["id"].toInteger()), bob).size()));
        // Each entry is a table and a column, completed by the user's id: for id 7 the first gives
        // "SELECT COUNT(*) FROM users WHERE id = 7". A new table that refers to users belongs in
        // this list.
        for (const QString &table : {"users WHERE id", "sessions WHERE user_id", "practices WHERE user_id",
                                     "practice_history WHERE user_id", "user_settings WHERE user_id",
                                     "items WHERE created_by", "items WHERE changed_by", "tags WHERE created_by"})
            QCOMPARE(sql(engine, server, QString("SELECT COUNT(*) FROM %1 = %2").arg(table, annId)), "0");
        QCOMPARE(sql(engine, server, "SELECT COUNT(*) FROM users WHERE email = 'ann@example.org'"), "0");

        // The address signs up anew: an empty account.
        const auto again = server.signIn("ann@example.org");
        QVERIFY(get(server, "practice/Get", again).isEmpty());
        QCOMPARE(exported(server, again)["events"].toArray(), QJsonArray());
    }
};

QTEST_GUILESS_MAIN(ServerTransferTest)
#include "tst_server_transfer.moc"

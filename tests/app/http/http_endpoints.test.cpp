// The endpoint groups against a scripted server: what each gives its caller
// when the server answers badly, and what it sends.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "fault_server.h"
#include "log_capture.h"

#include "db/database.h"
#include "db/scriptures.dao.h"
#include "http/http.client.h"
#include "http/http.item.h"
#include "http/http.practice.h"
#include "http/http.scripture.h"
#include "http/http.tag.h"
#include "http/http.user.h"
#include "row.json.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "storage/storage.service.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// Both fixtures are answer bodies in camelCase. This one is read as the reply to a create, as an
// entry of the list of items for a tag, and as the inner part of practiceJson, so a change to its
// id or to its single tag also changes what those tests expect.
const QByteArray itemJson = R"({"item":{"id":3,"title":"Psalm 23","content":"The Lord is my shepherd",)"
                            R"("lastChange":"2024-05-01T09:30:12Z","changedBy":0},)"
                            R"("tags":[{"id":1,"title":"Bible","lastChange":"2024-05-01","changedBy":0,"count":4}]})";
// Built from itemJson when the program starts. Globals of one source file are initialised in the
// order they are defined, so this has to stay below itemJson. The literal leaves the outer object
// open after "itemWithTags": and the final "}" closes it.
const QByteArray practiceJson = R"({"practice":{"userId":0,"itemId":3,"grade":0,"interval":0,"repetition":0,)"
                                R"("ease":2.5,"lastChange":"2024-05-01T09:30:12Z"},"itemWithTags":)"
                                + itemJson + "}";

// The item that the create and update tests send. Its title and its one tag are what
// createSendsPascalCaseAndReadsTheAnswer looks for in the request body. The content is shorter
// than in itemJson, so the sent item and the answered one differ.
ItemWithTags sampleItem()
{
    return ItemWithTags{Item(3, QStringLiteral("Psalm 23"), QStringLiteral("The Lord"), QStringLiteral("2024"), 0),
                        {Tag(1, QStringLiteral("Bible"), QStringLiteral("2024"), 0, 4)},
                        {},
                        {}};
}

} // namespace

using namespace Qt::StringLiterals;

// Each test scripts an answer for a path, runs the endpoint's coroutine to its end with
// blockingWait, and then checks three things: the value returned, the requests the server recorded
// and the lines logged. The server, the client and the local database are shared by the whole
// class, and init empties only the log and the request list. A passage or notice cached by one
// test is therefore still there for the next, which is why the tests take care over which version
// and reference they ask for.
class HttpEndpointsTest : public QObject
{
    Q_OBJECT

private:
    // Answers are scripted by path without the query, while a recorded request keeps its query:
    // "scripture/get" answers "scripture/get?version=KJV&reference=...".
    FaultServer m_server;
    LogCapture m_log;

private Q_SLOTS:
    void initTestCase()
    {
        // The server must be listening before its base URL is handed to the client. If this check
        // fails, Qt Test runs none of the test functions.
        QVERIFY(m_server.listen());
        startClient(m_server.baseUrl());
        NavService::g().navigator()->setMounted(true);
    }

    // Qt Test calls this before each test function and before each data row, so first() and at(0)
    // on the request list mean the first request of the current row.
    void init()
    {
        m_log.clear();
        m_server.clearRequests();
    }

    // Lists never come back partial: any fault gives no list and a log line.
    void listEndpointsFallBack_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("size"); // -1: no list

        // The names are PascalCase here but camelCase in itemJson and in the "id 7.0" row. Both
        // spellings have to be readable, since this row expects one tag and the item rows also
        // carry tags.
        const QByteArray tag = R"({"Id":1,"Title":"Bible","LastChange":"2024","ChangedBy":0,"Count":4})";
        QTest::newRow("tags") << QByteArray("tag/get") << "[" + tag + "]" << 1;
        QTest::newRow("tags: not JSON") << QByteArray("tag/get") << QByteArray("<html>") << -1;
        // The same tag without the brackets is valid JSON, but it is not an array, so it counts as
        // no list rather than as a list of one.
        QTest::newRow("tags: an object") << QByteArray("tag/get") << tag << -1;
        // The number equals 7 but is written with a fraction, and the row expects the whole answer
        // to be refused for it.
        QTest::newRow("tags: id 7.0") << QByteArray("tag/get") << QByteArray(R"([{"id":7.0,"title":"x","lastChange":"","changedBy":0,"count":0}])") << -1;
        QTest::newRow("practices") << QByteArray("practice/Get") << "[" + practiceJson + "]" << 1;
        // The first entry is good and the second has an empty practice. The expected size is -1
        // and not 1, so the good entry is dropped along with the bad one.
        QTest::newRow("practices: one bad entry") << QByteArray("practice/Get") << "[" + practiceJson + R"(,{"practice":{}}])" << -1;
        QTest::newRow("practices: not JSON") << QByteArray("practice/Get") << QByteArray("{") << -1;
        QTest::newRow("items of a tag") << QByteArray("item/getByTag/5") << "[" + itemJson + "]" << 1;
        QTest::newRow("items of a tag: not JSON") << QByteArray("item/getByTag/5") << QByteArray("oops") << -1;
    }
    void listEndpointsFallBack()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, size);
        m_server.answer(path, FaultServer::response(200, body));

        // Maps a missing list to -1, which keeps it apart from an empty list, whose size is 0.
        const auto sizeOf = [](const auto &list) { return list ? int(list->size()) : -1; };
        // No row expects -2, so a branch that failed to set the size could not pass by accident.
        int got = -2;
        QString label;
        if (path == "tag/get") {
            got = sizeOf(blockingWait(HttpTag::get()));
            label = QStringLiteral("http.tag");
        } else if (path == "practice/Get") {
            got = sizeOf(blockingWait(HttpPractice::load()));
            label = QStringLiteral("http.practice");
        } else {
            // The 5 has to match the id in the path of the item rows, or the request would miss
            // the scripted answer.
            got = sizeOf(blockingWait(HttpItem::getItemsWithTagsJsonByTagId(5)));
            label = QStringLiteral("http.item");
        }
        QCOMPARE(got, size);
        const QString prefix = QStringLiteral("API did not return json for ") + QString::fromLatin1(path) + QStringLiteral(": ");
        // Checked both ways: a refused answer must log the line, and a good answer must not.
        QCOMPARE(m_log.hasStartingWith(prefix), size < 0);
        if (size < 0) {
            // The check above has just shown that a matching line exists, and a failed QCOMPARE
            // leaves the function, so first() is not called on an empty list.
            const QString line = m_log.messages().filter(prefix).first();
            QVERIFY(line.size() > prefix.size()); // the reason follows
            QCOMPARE(m_log.labelOf(line), label);
        }
    }

    // With a 503 the endpoints give an empty result instead of throwing, so callers can handle a
    // failed request without a try block.
    void failedRequestsGiveFallbacks()
    {
        for (const QByteArray path : {"tag/get", "practice/Get", "item/getByTag/5", "item/Create"})
            m_server.answer(path, FaultServer::response(503, {}));
        QVERIFY(!blockingWait(HttpTag::get()));
        QVERIFY(!blockingWait(HttpPractice::load()));
        QVERIFY(!blockingWait(HttpItem::getItemsWithTagsJsonByTagId(5)));
        // A refused create gives no item, whereas a 200 whose body is not an item throws, as
        // itemAnswersThatAreNotItemsThrow checks.
        QCOMPARE(blockingWait(HttpItem::create(sampleItem())), std::nullopt);
    }

    // The two directions differ in spelling: the request goes out with "Item", "Title" and "Tags",
    // while the scripted answer comes back with "item" and "tags".
    void createSendsPascalCaseAndReadsTheAnswer()
    {
        m_server.answer("item/Create", FaultServer::response(200, itemJson));
        const std::optional<ItemWithTags> created = blockingWait(HttpItem::create(sampleItem()));
        QVERIFY(created);
        QCOMPARE(created->item.id(), 3);
        QCOMPARE(created->tags.size(), 1);

        const FaultServer::Request &request = m_server.requests().first();
        // Compared as a whole, so dropping the charset part would fail here too.
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(sent.value(QStringLiteral("Item")).toObject().value(QStringLiteral("Title")).toString(), QStringLiteral("Psalm 23"));
        QCOMPARE(sent.value(QStringLiteral("Tags")).toArray().size(), 1);
    }

    void itemAnswersThatAreNotItemsThrow_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("create: not JSON") << false << QByteArray("created!");
        QTest::newRow("create: an array") << false << QByteArray("[]");
        QTest::newRow("update: not JSON") << true << QByteArray("<html>");
        // This body is a proper JSON object, so parsing succeeds and the failure has to come from
        // reading the item out of it.
        QTest::newRow("update: item without id") << true << QByteArray(R"({"title":"x"})");
    }
    // The answer has status 200, so the failure lies in the body alone. The exception is raised
    // inside the coroutine and reaches the check through blockingWait, which passes it on to its
    // caller.
    void itemAnswersThatAreNotItemsThrow()
    {
        QFETCH(bool, update);
        QFETCH(QByteArray, body);
        m_server.answer(update ? "item/Update" : "item/Create", FaultServer::response(200, body));
        if (update)
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, blockingWait(HttpItem::update(sampleItem())));
        else
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, blockingWait(HttpItem::create(sampleItem())));
    }

    // The caller reports it (the editor keeps the form); nothing is stored.
    void failedUpdateGivesNone()
    {
        m_server.answer("item/Update", FaultServer::response(500, {}));
        QCOMPARE(blockingWait(HttpItem::update(sampleItem())), std::nullopt);
        // The request body is logged even though the update fails, and it opens with the
        // PascalCase "Item" key.
        QVERIFY(m_log.hasStartingWith(QStringLiteral("Updating item with JSON: {\"Item\":")));
        QCOMPARE(m_server.requests().first().method, QByteArray("PUT"));
    }

    // Create sends the bare id 12 as its body, not an object, while delete puts the id in the
    // path. Each call is finished before the next begins, which fixes the order of the two
    // recorded requests.
    void practiceCreateAndDelete()
    {
        blockingWait(HttpPractice::create(12));
        blockingWait(HttpPractice::del(12));
        QCOMPARE(m_server.requests().size(), 2);
        QCOMPARE(m_server.requests().at(0).method, QByteArray("POST"));
        QCOMPARE(m_server.requests().at(0).path, QByteArray("practice/Create"));
        QCOMPARE(m_server.requests().at(0).body, QByteArray("12"));
        QCOMPARE(m_server.requests().at(1).method, QByteArray("DELETE"));
        QCOMPARE(m_server.requests().at(1).path, QByteArray("practice/Delete/12"));
    }

    // Each waiting change goes on the route its kind maps to; the item column
    // names the item, and an undo sends the event id alone.
    void waitingChangesTakeTheirRoutes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("sent");
        // The event names item 3, but the entry built in the test carries 12 in its item column.
        // The grade row expects "itemId":12, so the column wins over the body.
        const QString event = R"({"id":"7d0f4a8e-3b1c-4c55-9a43-2f6d2a9c1e01","itemId":3,"grade":4,"at":"2026-03-05T14:07:09.123Z"})";
        QTest::newRow("add") << int(ChangeKind::add) << u"12"_s << QByteArray("POST") << QByteArray("practice/Create")
                             << QByteArray("12");
        // The bodies are compared byte for byte, so key order matters. QJsonObject keeps its keys
        // sorted, which gives at, grade, id, itemId rather than the order in the event.
        QTest::newRow("grade") << int(ChangeKind::grade) << event << QByteArray("POST") << QByteArray("practice/Grade")
                               << QByteArray(R"({"at":"2026-03-05T14:07:09.123Z","grade":4,"id":"7d0f4a8e-3b1c-4c55-9a43-2f6d2a9c1e01","itemId":12})");
        // The stored body also holds "before", the state to go back to, and the expected request
        // leaves it out.
        QTest::newRow("undo") << int(ChangeKind::undo)
                              << u"{\"id\":\"7d0f4a8e-3b1c-4c55-9a43-2f6d2a9c1e01\",\"before\":{\"grade\":0}}"_s
                              << QByteArray("POST") << QByteArray("practice/Undo")
                              << QByteArray(R"({"id":"7d0f4a8e-3b1c-4c55-9a43-2f6d2a9c1e01"})");
        // The item column alone is enough for a removal: 12 goes into the path and the request has
        // no body.
        QTest::newRow("remove") << int(ChangeKind::remove) << QString() << QByteArray("DELETE")
                                << QByteArray("practice/Delete/12") << QByteArray();
    }

    void waitingChangesTakeTheirRoutes()
    {
        QFETCH(int, kind);
        QFETCH(QString, body);
        // The kind travels through the data table as an int and is cast back here. The third
        // value, 12, is the item column.
        blockingWait(HttpPractice::send(OutboxEntry{1, ChangeKind(kind), 12, body, {}, 0, {}, {}}));
        const FaultServer::Request &request = m_server.requests().first();
        // QTEST compares with the column of that name in the current row, so the three expected
        // values need no QFETCH.
        QTEST(request.method, "method");
        QTEST(request.path, "path");
        QTEST(request.body, "sent");
    }

    // Nobody is signed in yet when these two requests are made, and the log must mark both as
    // anonymous. The refused code leaves the result without data and the service signed out.
    void signInRequestsAreAnonymous()
    {
        m_server.answer("user/authenticate", FaultServer::response(400, "wrong code"));
        blockingWait(HttpUser::emailAuthLink(QStringLiteral("ann@example.org")));
        const HttpResult result = blockingWait(AuthenticatedService::g().signIn(QStringLiteral("ann@example.org"), QStringLiteral("1234")));

        QCOMPARE(result.data, std::nullopt);
        QVERIFY(!AuthenticatedService::g().isAuthenticated());
        QVERIFY(m_log.has(QStringLiteral("anonymous: user/emailAuthLink")));
        QVERIFY(m_log.has(QStringLiteral("anonymous: user/authenticate")));
        // Index 1, because the request for the mailed code came first.
        QCOMPARE(m_server.requests().at(1).body, QByteArray(R"({"email":"ann@example.org","token":"1234"})"));
    }

    // The id arrives as the string "5" instead of a number. The server has accepted the sign-in,
    // yet reading the user throws, and neither the signed-in state nor the stored user may be left
    // behind.
    void signInWithAnUnreadableUserStoresNothing()
    {
        // Clears any user kept from before, so that the check for an empty store at the end speaks
        // about this sign-in only.
        StorageService::user().detailRemove();
        m_server.answer("user/authenticate", FaultServer::response(200, R"({"id":"5","email":"ann@example.org"})"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, blockingWait(AuthenticatedService::g().signIn(QStringLiteral("ann@example.org"), QStringLiteral("1234"))));
        QVERIFY(!AuthenticatedService::g().isAuthenticated());
        QCOMPARE(StorageService::user().detail(), std::nullopt);
    }

    // In the reference a space becomes %20, the colon %3A and the ampersand %26, while the hyphen
    // stays. An unescaped ampersand would end the reference at "18" and start a second parameter
    // named x.
    void scriptureQueriesArePercentEncoded()
    {
        m_server.answer("scripture/get", FaultServer::response(404, {}));
        m_server.answer("scripture/copyright", FaultServer::response(404, {}));
        QCOMPARE(blockingWait(HttpScripture::get(QStringLiteral("RVR1960"), QStringLiteral("1 Juan 3:16-18&x"))), std::nullopt);
        QCOMPARE(blockingWait(HttpScripture::getCopyright(QStringLiteral("NVI-PT"))), std::nullopt);
        QCOMPARE(m_server.requests().at(0).path, QByteArray("scripture/get?version=RVR1960&reference=1%20Juan%203%3A16-18%26x"));
        QCOMPARE(m_server.requests().at(1).path, QByteArray("scripture/copyright?version=NVI-PT"));
    }

    // Unlike the item calls, a passage that cannot be parsed does not throw: the caller gets none,
    // and the raw text and the reason go to the log.
    void scriptureThatIsNotJsonGivesNone()
    {
        m_server.answer("scripture/get", FaultServer::response(200, "John 3:16 For God so loved"));
        QCOMPARE(blockingWait(HttpScripture::get(QStringLiteral("KJV"), QStringLiteral("John 3:16"))), std::nullopt);
        QVERIFY(m_log.has(QStringLiteral("Raw result.data: John 3:16 For God so loved")));
        QVERIFY(m_log.hasStartingWith(QStringLiteral("Scripture get error: ")));
    }

    // Had the empty notice been stored, the second call would be answered locally and only one
    // request would be seen. This must stay above simultaneousCallsShareOneRequest, which fetches
    // a real notice for the same WEB key: Qt Test runs the functions in the order they are
    // declared, and the database is not cleared between them.
    void emptyCopyrightIsNotCached()
    {
        m_server.answer("scripture/copyright", FaultServer::response(200, {}));
        QCOMPARE(blockingWait(HttpScripture::getCopyright(QStringLiteral("WEB"))), std::nullopt);
        QCOMPARE(blockingWait(HttpScripture::getCopyright(QStringLiteral("WEB"))), std::nullopt);
        QCOMPARE(m_server.requests().size(), 2);
        QVERIFY(!blockingWait(db().getCopyright(QStringLiteral("WEB"))));
    }

    // The cache keeps lists joined with "," and "###", so a separator inside
    // an entry splits it when the passage is read back. Texts that arrive
    // empty or missing are cached as empty texts.
    void cachedPassageComesBackSplit_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("verses");
        // The single number "1,2" is stored as 1,2 and read back as "1" and "2"; the single verse
        // "a###b" likewise comes back as "a" and "b".
        QTest::newRow("separators inside") << QByteArray("\"title\":\"t\",\"verseNumbers\":[\"1,2\"],\"verses\":[\"a###b\"]")
                                           << QStringLiteral("t")
                                           << QStringList{QStringLiteral("1"), QStringLiteral("2")}
                                           << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // An empty list joins to an empty text, and splitting an empty text gives one empty entry.
        // No verses and one empty verse are therefore the same once cached, and this row and the
        // next expect equal lists.
        QTest::newRow("no verses") << QByteArray(R"("title":"t","verseNumbers":[],"verses":[])") << QStringLiteral("t")
                                   << QStringList{QString()} << QStringList{QString()};
        QTest::newRow("one empty verse") << QByteArray(R"("title":"t","verseNumbers":[""],"verses":[""])")
                                         << QStringLiteral("t") << QStringList{QString()} << QStringList{QString()};
        // Qt treats a null and an empty QString as equal, so the comparison holds whichever of the
        // two the cache gives back.
        QTest::newRow("no title") << QByteArray(R"("verseNumbers":["1"],"verses":["a"])") << QString()
                                  << QStringList{QStringLiteral("1")} << QStringList{QStringLiteral("a")};
    }
    void cachedPassageComesBackSplit()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, title);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, verses);
        // The row's name serves as the reference, which gives each row its own cache key. With a
        // shared key the second row would be answered from what the first one stored.
        const QString reference = QString::fromLatin1(QTest::currentDataTag());
        // The members are bare pairs without braces; the object is opened and closed here, around
        // the reference and version that the row is asked for.
        m_server.answer("scripture/get", FaultServer::response(200, R"({"reference":")" + reference.toLatin1()
                                                                    + R"(","version":"KJV",)" + members + "}"));
        QVERIFY(blockingWait(HttpScripture::get(QStringLiteral("KJV"), reference)));

        // The same call again. The log line and the single request checked below show that it was
        // read from the database and not fetched anew.
        const std::optional<ScriptureReference> cached = blockingWait(HttpScripture::get(QStringLiteral("KJV"), reference));
        QVERIFY(cached);
        QVERIFY2(m_log.has(QStringLiteral("Found scripture in local DB for KJV ") + reference),
                 qPrintable(m_log.messages().join(QLatin1Char('\n'))));
        QCOMPARE(cached->title, title);
        QCOMPARE(cached->verseNumbers, numbers);
        QCOMPARE(cached->verses, verses);
        // The content is the verses joined with a space, so the first row reads "a b" after the
        // split.
        QCOMPARE(cached->content(), verses.join(QLatin1Char(' ')));
        QCOMPARE(m_server.requests().size(), 1);
    }

    // Calls made together for one key share one request; every caller gets the
    // text, and the cache holds it once.
    void simultaneousCallsShareOneRequest()
    {
        // The verse number is a JSON number here and a string in the rows above; the caller gets
        // the text "16" either way.
        m_server.answer("scripture/get", FaultServer::response(200, R"({"reference":"Ruth 1:16","version":"WEB",)"
                                                                    R"("title":"Ruth 1:16","verseNumbers":[16],"verses":["Where you go, I will go"]})"));
        m_server.answer("scripture/copyright", FaultServer::response(200, "Public domain"));
        std::vector<QCoro::Task<std::optional<ScriptureReference>>> passages;
        std::vector<QCoro::Task<std::optional<QString>>> notices;
        // A QCoro task starts running as soon as it is called, so all six calls are under way
        // before the first is waited for. Waiting inside this loop would let the later calls find
        // the cached text and prove nothing about sharing.
        for (int i = 0; i < 3; ++i) {
            passages.push_back(HttpScripture::get(QStringLiteral("WEB"), QStringLiteral("Ruth 1:16")));
            notices.push_back(HttpScripture::getCopyright(QStringLiteral("WEB")));
        }
        for (auto &passage : passages) {
            // Tasks can be moved but not copied, hence the std::move.
            const std::optional<ScriptureReference> got = blockingWait(std::move(passage));
            QVERIFY(got);
            QCOMPARE(got->verseNumbers, QStringList{QStringLiteral("16")});
        }
        for (auto &notice : notices)
            QCOMPARE(blockingWait(std::move(notice)), std::optional(QStringLiteral("Public domain")));
        QCOMPARE(m_server.requests().size(), 2);
        QVERIFY(blockingWait(db().scripturesDao().get(QStringLiteral("WEB"), QStringLiteral("Ruth 1:16"))));
    }
};

// The class is declared in a source file, so the moc output has to be included after it, as the
// next line does.
QTEST_MAIN(HttpEndpointsTest)
#include "http_endpoints.test.moc"

// The client against the real kardia-server: sign-in with the code from its
// outbox, then the library, the practice list, items and scripture.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "log_capture.h"
#include "test_server.h"

#include "db/database.h"
#include "db/practices.dao.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.item.h"
#include "http/http.practice.h"
#include "services/waiting.replay.h"
#include "http/http.tag.h"
#include "http/http.user.h"
#include "scripture/scripture.helper.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "services/socket.service.h"
#include "storage/storage.service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QTest>
#include <QUuid>

namespace {

// The same address must be used to ask for the code, to look it up in the outbox and to sign in.
const QString email = QStringLiteral("reader@example.org");

// Builds an unresolved scripture item: the title holds the reference and the content holds only
// the version code, which ScriptureHelper::resolveContent turns into the passage.
ItemWithTags scriptureItem(const QString &reference, const Tag &bible)
{
    return ItemWithTags{Item(0, reference, QStringLiteral("KJV"), QStringLiteral("2024-05-01T00:00:00"), 0), {bible}, {}, {}};
}

} // namespace

// The functions form one session and rely on the order in which they are declared. Signing in
// comes first and gives the client its cookie; libraryTagsAndItems then fills m_tags, and the
// later tests take their tags from there. Run alone, a later test would have neither. The local
// database also carries over, so each scripture test asks for a passage that the ones before it
// have not fetched.
class HttpServerTest : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    LogCapture m_log;
    // Filled once by libraryTagsAndItems and read through tag() afterwards.
    QList<Tag> m_tags;

    // Gives a default Tag when the title is not found, so a missing tag shows up later as an
    // unexpected id or an empty item list and not here.
    Tag tag(const QString &title) const
    {
        for (const Tag &tag : m_tags) {
            if (tag.title() == title)
                return tag;
        }
        return {};
    }
    // Counts requests by the lines the client logs. The prefix is escaped because it may hold a
    // question mark, which would otherwise act as a regular expression operator, and the caret
    // ties it to the start of the line.
    qsizetype requestsStartingWith(const QString &prefix) const
    {
        return m_log.messages().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix))).size();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        startClient(m_server.baseUrl());
    }

    // Only the log is reset; the session, the tags and the cached passages are meant to last.
    void init() { m_log.clear(); }

    void signInWithTheMailedCode()
    {
        blockingWait(HttpUser::emailAuthLink(email));
        const QString code = m_server.latestCode(email);
        QCOMPARE(code.size(), 4);

        // A code that is sure to differ from the right one yet has the same form: 0041 gives 0042,
        // and 9999 wraps round to 0000. toInt drops leading zeros, so the result is padded back to
        // four digits.
        const QString wrong = QStringLiteral("%1").arg((code.toInt() + 1) % 10000, 4, 10, QLatin1Char('0'));
        // The wrong code is tried first, which also shows that one failed attempt does not use up
        // the right one.
        QCOMPARE(blockingWait(AuthenticatedService::g().signIn(email, wrong)).data, std::nullopt);
        QVERIFY(!AuthenticatedService::g().isAuthenticated());

        const HttpResult result = blockingWait(AuthenticatedService::g().signIn(email, code));
        QVERIFY(result.data);
        QVERIFY(AuthenticatedService::g().isAuthenticated());
        QCOMPARE(AuthenticatedService::g().user()->email, email);
        QVERIFY(gi.isRegistered<SocketService>());

        auto &storage = StorageService::user();
        // The user handed to the caller and the one kept in storage must be the same.
        QCOMPARE(storage.detail(), result.data);
        QVERIFY(storage.cookie() && storage.cookie()->startsWith(QLatin1String("token")));
        const QDateTime expires = QDateTime::fromString(storage.cookieExpires().value_or(QString()), Qt::ISODateWithMs);
        // The cookie should last 30 days. A minute's difference either way allows for the time
        // between the server's answer and this line.
        QVERIFY(qAbs(expires.secsTo(QDateTime::currentDateTime().addDays(30))) < 60);
        // Storage keeps the cookie as text; the jar must hold it as well, since that is where the
        // network layer looks for cookies to send to this server.
        QVERIFY(!cookieJar().cookiesForUrl(m_server.baseUrl()).isEmpty());
    }

    void libraryTagsAndItems()
    {
        // value() throws if the endpoint gave no list, so a failed request stops the test here.
        // The result is kept in m_tags for the tests that follow.
        m_tags = blockingWait(HttpTag::get()).value();
        QVERIFY(tag(QStringLiteral("Bible")).id() > 0);
        const QList<QJsonObject> items = blockingWait(HttpItem::getItemsWithTagsJsonByTagId(tag(QStringLiteral("Bible")).id())).value();
        QVERIFY(!items.isEmpty());
        // Asking by tag id must give only items that carry the tag themselves, so each one is
        // parsed and searched for it.
        for (const QJsonObject &item : items) {
            const QList<Tag> tags = ItemWithTags::fromJson(item).tags;
            QVERIFY(std::any_of(tags.cbegin(), tags.cend(), isBibleTag));
        }
    }

    void createAndUpdateAnItem()
    {
        // The id 0 stands for an item not stored yet; the id in the answer, checked to be above 0,
        // comes from the server.
        const ItemWithTags draft{Item(0, QStringLiteral("Be still"), QStringLiteral("Be still, and know."),
                                      QStringLiteral("2024-05-01T09:30:12"), 0),
                                 {tag(QStringLiteral("Comfort"))}, {}, {}};
        const std::optional<ItemWithTags> created = blockingWait(HttpItem::create(draft));
        QVERIFY(created);
        QVERIFY(created->item.id() > 0);
        QCOMPARE(created->item.title(), draft.item.title());
        QCOMPARE(created->tags.size(), 1);

        // Starts from the server's copy so that the tags stay as stored, and rebuilds the item
        // with a new title and otherwise unchanged values. Keeping the id is what makes this an
        // update of the same item.
        ItemWithTags changed = *created;
        changed.item = Item(created->item.id(), QStringLiteral("Be still, my soul"), created->item.content(),
                            created->item.lastChange(), created->item.changedBy());
        const std::optional<ItemWithTags> stored = blockingWait(HttpItem::update(changed));
        QVERIFY(stored);
        QCOMPARE(stored->item.id(), created->item.id());
        QCOMPARE(stored->item.title(), QStringLiteral("Be still, my soul"));
    }

    // Adds an item to the practice list, sees it there, removes it and sees it gone. Each step
    // loads the list again from the server, so the checks do not rest on local state.
    void practiceListRoundTrip()
    {
        const QList<QJsonObject> items = blockingWait(HttpItem::getItemsWithTagsJsonByTagId(tag(QStringLiteral("Psalms")).id())).value();
        QVERIFY(!items.isEmpty());
        const qint64 itemId = ItemWithTags::fromJson(items.first()).item.id();
        const auto practised = [](const QList<PracticeWithItemWithTags> &list, qint64 id) {
            return std::any_of(list.cbegin(), list.cend(), [id](const auto &entry) { return entry.itemWithTags.item.id() == id; });
        };

        blockingWait(HttpPractice::create(itemId));
        QVERIFY(practised(blockingWait(HttpPractice::load()).value(), itemId));
        blockingWait(HttpPractice::del(itemId));
        QVERIFY(!practised(blockingWait(HttpPractice::load()).value(), itemId));
    }

    void scriptureIsFetchedOnceAndThenCached()
    {
        const ItemWithTags item = scriptureItem(QStringLiteral("John 3:16"), tag(QStringLiteral("Bible")));
        const ItemWithTags first = blockingWait(ScriptureHelper::resolveContent(item));
        QVERIFY(first.scripture);
        QVERIFY(first.content().contains(QLatin1String("For God so loved the world")));
        QVERIFY(first.copyright && !first.copyright->isEmpty());
        QCOMPARE(requestsStartingWith(QStringLiteral("auth: scripture/get?")), 1);
        QCOMPARE(requestsStartingWith(QStringLiteral("auth: scripture/copyright?")), 1);

        // Forgets the requests of the first call, so the counts below belong to the second one
        // alone.
        m_log.clear();
        const ItemWithTags second = blockingWait(ScriptureHelper::resolveContent(item));
        QCOMPARE(second, first);
        QVERIFY(m_log.has(QStringLiteral("Found scripture in local DB for KJV John 3:16")));
        QCOMPARE(requestsStartingWith(QStringLiteral("auth: scripture/")), 0);
    }

    void simultaneousResolutionsShareOneRequest()
    {
        const ItemWithTags item = scriptureItem(QStringLiteral("Psalms 23:1-6"), tag(QStringLiteral("Bible")));
        std::vector<QCoro::Task<ItemWithTags>> resolutions;
        // All four resolutions are started before any is waited for, and the passage is not cached
        // yet. Without sharing, four passage requests would be logged instead of one.
        for (int i = 0; i < 4; ++i)
            resolutions.push_back(ScriptureHelper::resolveContent(item));
        for (auto &resolution : resolutions) {
            const ItemWithTags resolved = blockingWait(std::move(resolution));
            QVERIFY(resolved.scripture);
            QCOMPARE(resolved.scripture->verses.size(), 6);
        }
        QCOMPARE(requestsStartingWith(QStringLiteral("auth: scripture/get?")), 1);
    }

    // A passage the server does not know leaves the item usable: it has no scripture, and its
    // content is still the version code it began with.
    void unknownPassageKeepsTheVersionCode()
    {
        const ItemWithTags item = scriptureItem(QStringLiteral("Hezekiah 1:1"), tag(QStringLiteral("Bible")));
        const ItemWithTags resolved = blockingWait(ScriptureHelper::resolveContent(item));
        QCOMPARE(resolved.scripture, std::nullopt);
        QCOMPARE(resolved.content(), QStringLiteral("KJV"));
        QVERIFY(m_log.has(QStringLiteral("HTTP error: 400"))); // no book called 'Hezekiah'
    }

    // A graded schedule sent to the server comes back with the list after
    // the server restarts, as the next run of the application would see it.
    void gradedScheduleComesBackAfterRestart()
    {
        const QList<QJsonObject> items = blockingWait(HttpItem::getItemsWithTagsJsonByTagId(tag(QStringLiteral("Wisdom")).id())).value();
        QVERIFY(!items.isEmpty());
        const qint64 itemId = ItemWithTags::fromJson(items.first()).item.id();
        // Looks up this item's entry and returns a copy. The lists passed in are temporaries, so a
        // pointer or iterator into them would be dangling after the call.
        const auto entryOf = [itemId](const QList<PracticeWithItemWithTags> &list) {
            const auto it = std::find_if(list.cbegin(), list.cend(),
                                         [itemId](const auto &entry) { return entry.practice.itemId() == itemId; });
            return it == list.cend() ? std::nullopt : std::optional(*it);
        };
        blockingWait(HttpPractice::create(itemId));
        const std::optional<PracticeWithItemWithTags> listed = entryOf(blockingWait(HttpPractice::load()).value());
        QVERIFY(listed);
        // Puts the listed practice into the local database, so that updatePractice and get below
        // have a row to work on.
        blockingWait(listed->saveToDatabase());

        // One timestamp serves both the local step and the event sent to the server. Two separate
        // readings of the clock could give two schedules that differ.
        const QString at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // The grade is applied locally first, and the result becomes the expected value for what
        // the server works out from the event by itself.
        blockingWait(db().practicesDao().updatePractice(itemId, FoldStep{utcMSecsOf(at), {}, 1, at}, {}));
        const Practice graded = blockingWait(db().practicesDao().get(itemId));
        const GradeEvent event{QUuid::createUuid().toString(QUuid::WithoutBraces), itemId, 1, at};
        const HttpResponse answer = blockingWait(
            HttpPractice::send(OutboxEntry{1, ChangeKind::grade, itemId, WaitingReplay::gradeBody(event), {}, 0, {}, {}}));
        QCOMPARE(answer.statusCode, 200);

        QVERIFY(m_server.restart());
        // The base URL is read again after the restart and given to the client, so the load below
        // goes to the restarted server.
        httpClient().setBaseUrl(m_server.baseUrl());
        const std::optional<PracticeWithItemWithTags> after = entryOf(blockingWait(HttpPractice::load()).value());
        QVERIFY(after);
        const Practice &stored = after->practice;
        // The stored practice is rebuilt with 0 as its first value, so the comparison rests on the
        // item and the schedule.
        QCOMPARE(Practice(0, stored.itemId(), stored.schedule()), graded);
        QCOMPARE(stored.schedule().grade, 1);
        // A grade of 1 must have brought the ease below 2.5, which guards against two schedules
        // that agree only because neither was changed.
        QVERIFY(stored.schedule().ease < 2.5);
    }
};

QTEST_MAIN(HttpServerTest)
#include "http_server.test.moc"

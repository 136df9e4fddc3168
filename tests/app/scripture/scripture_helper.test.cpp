// Which items the scripture helper resolves, and what it attaches.
#include "blocking_wait.h"
#include "fault_server.h"
#include "log_capture.h"

#include "db/database.h"
#include "helpers/for.each.at.most.h"
#include "http/http.client.h"
#include "scripture/scripture.helper.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>
#include <chrono>
#include <stdexcept>

namespace {

// The helper goes by the tag's name, spelt exactly so. The poems tag is the contrast, with the
// same values apart from id and name.
const Tag bible(1, QStringLiteral("Bible"), QStringLiteral("2024"), 0, 4);
// The notice contains markup, so the comparisons also show that it comes through unchanged.
const QString notice = QStringLiteral("Public <a href=\"https://example.org\">domain</a>");
const Tag poems(2, QStringLiteral("Poems"), QStringLiteral("2024"), 0, 4);

// The title is the reference to look up. For a scripture item the content is not the passage but
// the code of the version wanted.
ItemWithTags itemWith(const QString &content, const QList<Tag> &tags)
{
    return ItemWithTags{Item(3, QStringLiteral("John 3:16"), content, QStringLiteral("2024"), 0), tags, {}, {}};
}

// What the steps of one run record: how many are running, the highest number at once, and the
// order of starting. A failing index of -1 matches no step.
struct Steps
{
    int running = 0;
    int most = 0;
    QList<qsizetype> started;
    qsizetype failing = -1;
};

// The index is passed by value, so it stays valid across the wait. The Steps object is held by
// reference and must outlive every step that uses it.
QCoro::Task<> step(Steps &steps, qsizetype index)
{
    steps.started.append(index);
    steps.most = std::max(steps.most, ++steps.running);
    // Waits of 1, 2 and 3 ms in turn make steps overlap and finish in an order other than the one
    // they started in.
    co_await QCoro::sleepFor(std::chrono::milliseconds(index % 3 + 1));
    // Counted down before the throw, so that a failed step does not look as if it were still
    // running.
    --steps.running;
    if (index == steps.failing)
        throw std::runtime_error("step failed");
}

} // namespace

class ScriptureHelperTest : public QObject
{
    Q_OBJECT

private:
    FaultServer m_server;
    LogCapture m_log;

private Q_SLOTS:
    // The server must listen before its address is known, and the client must exist before it is
    // given that address. The two answers set here serve all the tests.
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        blockingWait(initDatabase());
        blockingWait(initHttpClient());
        httpClient().setBaseUrl(m_server.baseUrl());
        m_server.answer("scripture/get", FaultServer::response(200, R"({"reference":"John 3:16","version":"ABCDEFGHIJ",)"
                                                                    R"("title":"John 3:16","verseNumbers":["16"],"verses":["For God so loved"]})"));
        m_server.answer("scripture/copyright", FaultServer::response(200, notice.toUtf8()));
    }

    void resolvesOnlyScriptureItems_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QList<Tag>>("tags");
        QTest::addColumn<bool>("resolved");
        // Ten characters is the longest content taken as a version code here; the next row has one
        // more. The Bible tag comes second, so it need not be the first tag.
        QTest::newRow("version code of 10 characters") << QStringLiteral("ABCDEFGHIJ") << QList<Tag>{poems, bible} << true;
        QTest::newRow("content of 11 characters") << QStringLiteral("ABCDEFGHIJK") << QList<Tag>{bible} << false;
        QTest::newRow("no Bible tag") << QStringLiteral("KJV") << QList<Tag>{poems} << false;
        QTest::newRow("tag named bible in lower case")
            << QStringLiteral("KJV") << QList<Tag>{Tag(9, QStringLiteral("bible"), QStringLiteral(""), 0, 0)} << false;
    }
    void resolvesOnlyScriptureItems()
    {
        QFETCH(QString, content);
        QFETCH(QList<Tag>, tags);
        QFETCH(bool, resolved);
        const ItemWithTags given = itemWith(content, tags);
        // Drops the requests of earlier rows, so the counts below belong to this call alone.
        m_server.clearRequests();

        const ItemWithTags result = blockingWait(ScriptureHelper::resolveContent(given));
        if (!resolved) {
            // An item that is not scripture comes back equal to what was given, with nothing asked
            // of the server.
            QCOMPARE(result, given);
            QVERIFY(m_server.requests().isEmpty());
            return;
        }
        // The item keeps the version code as its content. The passage is held beside it, and
        // content() returns the passage once there is one.
        QCOMPARE(result.item, given.item);
        QCOMPARE(result.tags, given.tags);
        QCOMPARE(result.content(), QStringLiteral("For God so loved"));
        QCOMPARE(result.copyright, std::optional(notice));
        QCOMPARE(m_server.requests().size(), 2);
        QVERIFY(m_server.requests().first().path.startsWith("scripture/get?"));
    }

    // A list resolves in order; what the first call fetched, the second
    // takes from the local store without a request.
    void resolveAllTakesCachedPassagesInOneLookUp()
    {
        // "Words" is short enough to be a version code, so the missing Bible tag alone keeps it as
        // it is. The two equal items must both be filled in.
        const QList<ItemWithTags> given{itemWith(QStringLiteral("Words"), {poems}),
                                        itemWith(QStringLiteral("ABCDEFGHIJ"), {bible}),
                                        itemWith(QStringLiteral("ABCDEFGHIJ"), {bible})};
        m_server.clearRequests();
        const QList<ItemWithTags> first = blockingWait(ScriptureHelper::resolveAll(given));
        QCOMPARE(first.size(), 3);
        QCOMPARE(first[0], given[0]);
        for (const ItemWithTags &resolved : first.mid(1)) {
            QCOMPARE(resolved.content(), QStringLiteral("For God so loved"));
            QCOMPARE(resolved.copyright, std::optional(notice));
        }
        m_server.clearRequests();
        QCOMPARE(blockingWait(ScriptureHelper::resolveAll(given)), first);
        QVERIFY(m_server.requests().isEmpty());
    }

    // Never more than the width at once, every index once and in order; after
    // a failure no new step starts and the failure reaches the caller.
    void forEachAtMostKeepsItsWidth()
    {
        Steps steps;
        blockingWait(forEachAtMost(10, 3, [&](qsizetype i) { return step(steps, i); }));
        // Exactly 3, so the width is also used in full: running the steps one by one would fail
        // here.
        QCOMPARE(steps.most, 3);
        QCOMPARE(steps.started, (QList<qsizetype>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

        Steps failing;
        // Steps 0 and 1 start together, and step 1 fails after 2 ms, when later steps may already
        // be running.
        failing.failing = 1;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 blockingWait(forEachAtMost(10, 2, [&](qsizetype i) { return step(failing, i); })));
        // The exception arrives after the running steps have ended. Otherwise one could still
        // write to the Steps object after this test has returned.
        QCOMPARE(failing.running, 0);
        QVERIFY(failing.started.size() < 10);
    }
};

QTEST_GUILESS_MAIN(ScriptureHelperTest)
#include "scripture_helper.test.moc"

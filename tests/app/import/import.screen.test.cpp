// Bringing a list in, against the real kardia-server: a file mixing good and
// bad lines, lines already on the list, a thousand lines in two batches, a
// cancel halfway, a batch that fails or is refused adding nothing of its own,
// files refused whole, and an export restored twice.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "log_capture.h"
#include "test_server.h"

#include "bible.books.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.item.h"
#include "http/http.user.h"
#include "http/request.refused.h"
#include "screens/import/import.screen.h"
#include "services/authenticated.service.h"
#include "services/kept.recordings.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

using Status = ImportPreviewModel::Status;

// The one account of the whole run, signed in by initTestCase; each test adds to its list.
const QString importer = QStringLiteral("importer@example.org");

// Verses of Genesis, in order from 1:1, as people type them.
QStringList genesisVerses(int count, int from = 0)
{
    // Counts verses from 1:1, skips the first `from` and stops at `count` lines. As chapter 1 has
    // 31 verses, genesisVerses(2, 31) gives Gen 2:1 and Gen 2:2. The result is shorter if the book
    // ends first.
    QStringList lines;
    const BibleBook &genesis = bibleBooks().first();
    int n = 0;
    for (int chapter = 1; chapter <= genesis.chapterCount && lines.size() < count; ++chapter) {
        // Chapters are numbered from 1 but the verse table is indexed from 0, hence the - 1.
        for (int verse = 1; verse <= genesis.versesPerChapter[chapter - 1] && lines.size() < count; ++verse) {
            // The counter must advance on skipped verses too, or `from` would never be reached.
            if (n++ >= from)
                lines.append(QStringLiteral("Gen %1:%2").arg(chapter).arg(verse));
        }
    }
    return lines;
}

// `count` titled texts: "<word> 1,Words of <word> 1.,Bulk".
QStringList sayings(const QString &word, int count)
{
    // The number runs from 1, so titles within one call are distinct. The word must differ between
    // tests that share the list, or the lines would already be on it.
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("%1 %2,Words of %1 %2.,Bulk").arg(word).arg(i));
    return lines;
}

} // namespace

// The slots share one server, one account and one growing list, and Qt Test runs them in the order
// declared. mixedFile needs the Psalms 23 that createOne adds, so the order matters. Because
// earlier slots leave their items behind, tests compare counts with a value taken beforehand, or
// filter by a title word of their own, and do not expect an absolute size. init and cleanup reset
// only the log, the client's address and the open screens.
class ImportScreenTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    // Written files live here until the test object goes. A name used twice is overwritten, as
    // mixed.csv is.
    QTemporaryDir m_files;
    LogCapture m_log;

    Navigator &stack() { return *NavService::g().navigator(); }

    // The session cookie the client got at sign-in, so that requests made directly through
    // m_server see the same account. Without one, value(0) gives an empty cookie.
    QNetworkCookie cookie() const { return cookieJar().cookiesForUrl(httpClient().baseUrl()).value(0); }

    QJsonArray serverList() const
    {
        // Asks the server itself and goes around PracticeService, so a test can tell what was
        // stored there from what the client believes.
        return QJsonDocument::fromJson(m_server.request("GET", QStringLiteral("practice/Get"), {}, cookie()).body).array();
    }

    QStringList serverTitles() const
    {
        QStringList titles;
        // A missing key anywhere along the path gives an empty title, not an error, so such an
        // entry still takes a place in the list.
        for (const QJsonValue &entry : serverList())
            titles.append(entry[QStringLiteral("itemWithTags")][QStringLiteral("item")][QStringLiteral("title")].toString());
        return titles;
    }

    // The client's side of the comparison with serverList(): the size of the list PracticeService
    // returns.
    qsizetype localCount() const { return blockingWait(PracticeService::g().getAll()).size(); }

    qsizetype createManyRequests() const
    {
        // init() empties the log before each test and each data row, so this counts the requests
        // of the current one only.
        return m_log.messages().count(QStringLiteral("auth: item/CreateMany"));
    }

    QUrl file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile out(path);
        // A failed or short write gives an empty URL. On success the QFile closes as the function
        // returns, so the bytes are on disk before the caller opens the URL.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return QUrl::fromLocalFile(path);
    }

    QUrl lines(const QString &name, const QStringList &lines)
    {
        // Entry i becomes line i + 1 of the file, and an empty string still takes up a line.
        // failedBatch relies on that for its line numbers.
        return file(name, lines.join(u'\n').toUtf8());
    }

    ImportScreen *openImport()
    {
        NavService::g().to(QStringLiteral("/importScreen"));
        // The result is null if another screen is on top or it is not ready within ten seconds, so
        // callers check the pointer before using it.
        auto *screen = qobject_cast<ImportScreen *>(stack().top());
        if (!screen || !QTest::qWaitFor([screen] { return screen->ready(); }, 10000))
            return nullptr;
        return screen;
    }

    // The screen with the file read into its preview.
    ImportScreen *openWith(const QUrl &url)
    {
        ImportScreen *screen = openImport();
        if (!screen)
            return nullptr;
        screen->openFile(url);
        // Reading goes on after openFile returns. The wait works only if reading() is already true
        // by then; otherwise it would end at once with the preview unfilled.
        if (!QTest::qWaitFor([screen] { return !screen->reading(); }, 10000))
            return nullptr;
        return screen;
    }

    static bool addAndWait(ImportScreen *screen, int timeoutMs = 60000)
    {
        screen->add();
        // True means that the run has ended, not that it succeeded: a failed batch also returns
        // true, and result() and resultIsError() tell the two apart.
        return QTest::qWaitFor([screen] { return !screen->adding(); }, timeoutMs);
    }

    static QStringList preview(ImportScreen *screen)
    {
        // Collects the text of each row as the list shows it, so tests compare wording, line
        // numbers and order in one go.
        QStringList rows;
        const ImportPreviewModel *model = screen->preview();
        for (int i = 0; i < model->rowCount(); ++i)
            rows.append(model->data(model->index(i), ImportPreviewModel::DescriptionRole).toString());
        return rows;
    }

private Q_SLOTS:
    // The steps depend on each other: the client needs the address of a started server, and the
    // sign-in code exists only after the link has been requested. PracticeService is checked after
    // signing in and before anything uses it.
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY(m_server.start());
        startClient(m_server.baseUrl());
        blockingWait(HttpUser::emailAuthLink(importer));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(importer, m_server.latestCode(importer))).data);
        QVERIFY(gi.isRegistered<PracticeService>());
        stack().setMounted(true);
        blockingWait(PracticeService::g().getAll());
    }

    void init() { m_log.clear(); }

    // Runs after failed tests as well, so a client left pointing at a fault server or an
    // unreachable address is brought back before the next test.
    void cleanup()
    {
        httpClient().setBaseUrl(m_server.baseUrl());
        stack().closeAll();
    }

    // One item through the same request, as quick add sends it: the
    // library's own passage is used, put on both lists and taken out of
    // the browse lists.
    void createOne()
    {
        // The spy must exist before the request, or the signal for the first addition would be
        // missed.
        QSignalSpy added(&PracticeService::g(), &PracticeService::addedToPractice);
        const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
        // Ids of 0 mark an item and a tag the server has yet to identify. For a passage the title
        // names the verses and the content names the version.
        const ItemWithTags psalm{Item(0, QStringLiteral("Psalms 23"), QStringLiteral("KJV"), now, 0),
                                 {Tag(0, QStringLiteral("Bible"), now, 0, 0)}, {}, {}};
        const auto stored = blockingWait(PracticeService::g().createMany({psalm}));
        QVERIFY(stored && stored->size() == 1);
        const ItemWithTags &item = stored->first();
        // The stored item comes back with the server's id in place of the 0 that was sent.
        QVERIFY(item.item.id() > 0);
        QVERIFY(item.scripture && item.scripture->content().contains(QLatin1String("The LORD is my shepherd")));
        QVERIFY(PracticeService::g().contains(item.item.id()));
        QCOMPARE(added.size(), 1);
        QVERIFY(serverTitles().contains(QStringLiteral("Psalms 23")));
        // The same again is the same item, and the list keeps its one entry.
        const auto again = blockingWait(PracticeService::g().createMany({psalm}));
        QVERIFY(again);
        QCOMPARE(again->first().item.id(), item.item.id());
        // Still 1 after the second request: an item already on the list is not announced again.
        QCOMPARE(added.size(), 1);
        QCOMPARE(serverTitles().count(QStringLiteral("Psalms 23")), 1);
    }

    // A CSV file with a byte order mark and CRLF: what each line becomes, the
    // version chosen for passages that name none, and what is added.
    void mixedFile()
    {
        const QByteArray csv = "\xEF\xBB\xBFRomans 8:28\r\n"
                               "Ps 151\r\n"
                               "Grace,\"Amazing grace, how sweet\r\nthe sound\",Hymns; Grace\r\n"
                               "John 3:16 WEB\r\n"
                               "rom 8:28\r\n"
                               "Psalm 23\r\n";
        ImportScreen *screen = openWith(file(QStringLiteral("mixed.csv"), csv));
        QVERIFY(screen);
        QCOMPARE(screen->source(), QStringLiteral("mixed.csv"));
        QCOMPARE(screen->refusal(), QString());
        QCOMPARE(preview(screen), (QStringList{
                                      QStringLiteral("line 1: Romans 8:28 (KJV)"),
                                      QStringLiteral("line 2: Psalms has 150 chapters"),
                                      QStringLiteral("line 3: \u201cGrace\u201d \u2014 2 tags"),
                                      QStringLiteral("line 5: John 3:16 (WEB)"),
                                      QStringLiteral("line 6: Romans 8:28 (KJV), same as line 1"),
                                      QStringLiteral("line 7: Psalms 23 (KJV), already on your list"),
                                  }));
        QCOMPARE(screen->summary(),
                 QStringLiteral("6 lines: 3 to add, 1 already on your list, 1 repeated, 1 cannot be read"));
        QVERIFY(screen->needsVersion());

        // Another version for the passages that name none: Psalm 23 in WEB is not on the list.
        screen->_onTranslationChanged(QStringLiteral("ENG"), QStringLiteral("WEB"));
        QCOMPARE(screen->preview()->data(screen->preview()->index(5), ImportPreviewModel::DescriptionRole).toString(),
                 QStringLiteral("line 7: Psalms 23 (WEB)"));
        QCOMPARE(screen->addLabel(), QStringLiteral("Add 4 items"));
        screen->_onTranslationChanged(QStringLiteral("ENG"), QStringLiteral("KJV"));
        QCOMPARE(screen->addLabel(), QStringLiteral("Add 3 items"));

        const qsizetype before = localCount();
        QVERIFY(addAndWait(screen));
        QCOMPARE(screen->result(), QStringLiteral("Added 3 items."));
        QVERIFY(!screen->resultIsError());
        // Three items travel in one request, not one request each.
        QCOMPARE(createManyRequests(), 1);
        QCOMPARE(localCount(), before + 3);
        QCOMPARE(screen->summary(),
                 QStringLiteral("6 lines: 3 added, 1 already on your list, 1 repeated, 1 cannot be read"));
        QVERIFY(!screen->canAdd());
        const QStringList titles = serverTitles();
        for (const QString &title : {QStringLiteral("Romans 8:28"), QStringLiteral("Grace"), QStringLiteral("John 3:16")})
            QCOMPARE(titles.count(title), 1);
        // The titles were counted just above, so Grace is known to be there and this loop cannot
        // pass by finding nothing to check.
        for (const QJsonValue &entry : serverList()) {
            const QJsonObject itemWithTags = entry[QStringLiteral("itemWithTags")].toObject();
            if (itemWithTags[QStringLiteral("item")][QStringLiteral("title")] != QStringLiteral("Grace"))
                continue;
            // The CRLF inside the quoted field is stored as a single line feed.
            QCOMPARE(itemWithTags[QStringLiteral("item")][QStringLiteral("content")].toString(),
                     QStringLiteral("Amazing grace, how sweet\nthe sound"));
            QStringList tags;
            for (const QJsonValue &tag : itemWithTags[QStringLiteral("tags")].toArray())
                tags.append(tag[QStringLiteral("title")].toString());
            // "Hymns; Grace" is split at the semicolon, the space after it is dropped and the
            // order is kept.
            QCOMPARE(tags, (QStringList{QStringLiteral("Hymns"), QStringLiteral("Grace")}));
        }

        // Read again, every line is on the list now.
        screen->openFile(file(QStringLiteral("mixed.csv"), csv));
        QTRY_VERIFY(!screen->reading());
        QCOMPARE(screen->summary(), QStringLiteral("6 lines: 4 already on your list, 1 repeated, 1 cannot be read"));
        QVERIFY(!screen->canAdd());
    }

    // A thousand lines, half passages and half texts, go in two batches with
    // their progress shown.
    void thousandLines()
    {
        ImportScreen *screen = openWith(lines(QStringLiteral("thousand.txt"),
                                              genesisVerses(500) + sayings(QStringLiteral("Saying"), 500)));
        QVERIFY(screen);
        QCOMPARE(screen->addLabel(), QStringLiteral("Add 1,000 items"));
        QStringList progress;
        // The signal can come several times with the same text, so each text is recorded once, in
        // order of first appearance.
        connect(screen, &ImportScreen::changed, this, [&] {
            if (!screen->progressText().isEmpty() && !progress.contains(screen->progressText()))
                progress.append(screen->progressText());
        });
        const qsizetype before = localCount();
        const qsizetype onServer = serverList().size();
        QVERIFY(addAndWait(screen));
        // The figure is the end of the batch being sent, not what is already stored: it shows 500
        // while the first 500 are on their way.
        QCOMPARE(progress, (QStringList{QStringLiteral("Adding 500 of 1,000\u2026"),
                                        QStringLiteral("Adding 1,000 of 1,000\u2026")}));
        QCOMPARE(screen->result(), QStringLiteral("Added 1,000 items."));
        QCOMPARE(createManyRequests(), 2);
        QCOMPARE(localCount(), before + 1000);
        QCOMPARE(serverList().size(), onServer + 1000);
        // The local items table must hold as many rows as the list has entries, so both are
        // measured against the same starting count.
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM items")).value(0).toInt(), before + 1000);
    }

    // A cancel stops before the next batch; the first stays added and the
    // rest can be added after.
    void cancelHalfway()
    {
        ImportScreen *screen = openWith(lines(QStringLiteral("cancel.csv"), sayings(QStringLiteral("Proverb"), 1000)));
        QVERIFY(screen);
        const qsizetype before = localCount();
        screen->add();
        // Called straight after add(), with no event loop in between, so it arrives while the
        // first batch is under way. That batch still finishes, hence 500 added.
        screen->cancel();
        QCOMPARE(screen->progressText(), QStringLiteral("Stopping after this batch\u2026"));
        // Storing 500 items may take longer than the five seconds QTRY_VERIFY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->adding(), 60000);
        QCOMPARE(screen->result(), QStringLiteral("Stopped: 500 of 1,000 added. The other lines are still here to add."));
        QCOMPARE(createManyRequests(), 1);
        QCOMPARE(localCount(), before + 500);
        QCOMPARE(serverTitles().filter(QStringLiteral("Proverb ")).size(), 500);
        // Lines that were never sent stay "to add" and are not marked as failed.
        QCOMPARE(screen->summary(), QStringLiteral("1,000 lines: 500 to add, 500 added"));

        QVERIFY(addAndWait(screen));
        // The result counts this run alone: the 500 left over, not the 1,000 of the file.
        QCOMPARE(screen->result(), QStringLiteral("Added 500 items."));
        QCOMPARE(localCount(), before + 1000);
        QCOMPARE(serverTitles().filter(QStringLiteral("Proverb ")).size(), 1000);
    }

    // The server goes away after the first batch: the second adds nothing,
    // the screen names its lines, and the first stays added.
    void failingSecondBatch()
    {
        ImportScreen *screen = openWith(lines(QStringLiteral("motto.csv"), sayings(QStringLiteral("Motto"), 1000)));
        QVERIFY(screen);
        const qsizetype before = localCount();
        bool stopped = false;
        connect(screen, &ImportScreen::changed, this, [&] {
            // changed can fire again while the count still stands at 500. std::exchange returns
            // the old flag, so the server is stopped only the first time.
            if (screen->preview()->count(Status::added) == 500 && !std::exchange(stopped, true))
                m_server.stop();
        });
        QVERIFY(addAndWait(screen));
        QCOMPARE(screen->result(), QStringLiteral("Lines 501\u20131,000 were not added: the server could not be reached. "
                                                  "They are still here: add them again once you are online."));
        QVERIFY(screen->resultIsError());
        QCOMPARE(localCount(), before + 500);
        // Failed lines count as "to add" in the summary, although the model keeps them under a
        // status of their own.
        QCOMPARE(screen->summary(), QStringLiteral("1,000 lines: 500 to add, 500 added"));
        QCOMPARE(screen->preview()->count(Status::failed), 500);

        // The server must be up again before its list can be read, and the client takes the
        // address anew after the restart. Finding 500 shows that the first batch outlived the stop
        // and the second left nothing.
        QVERIFY(m_server.restart());
        httpClient().setBaseUrl(m_server.baseUrl());
        QCOMPARE(serverTitles().filter(QStringLiteral("Motto ")).size(), 500);
    }

    void failedBatch_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: nobody listens
        QTest::addColumn<QString>("result");
        QTest::newRow("refused, naming an element")
            << FaultServer::response(400, R"({"error":"item 2: the title must be 1 to 100 characters long"})")
            << QStringLiteral("Lines 1\u20133 were not added: line 3: the title must be 1 to 100 characters long.");
        // This reason names no element, so it is passed on unchanged after the range of lines.
        QTest::newRow("too large") << FaultServer::response(413, R"({"error":"at most 500 items in one request"})")
                                   << QStringLiteral("Lines 1\u20133 were not added: at most 500 items in one request.");
        // The body is plain text, not a JSON error, so the screen shows a general sentence and
        // keeps the server's words out of it.
        QTest::newRow("server error") << FaultServer::response(500, "SqlClient timeout")
                                      << QStringLiteral("Lines 1\u20133 were not added: the server did not store them. "
                                                        "They are still here to add again.");
        QTest::newRow("offline") << QByteArray()
                                 << QStringLiteral("Lines 1\u20133 were not added: the server could not be reached. "
                                                   "They are still here: add them again once you are online.");
    }

    // A batch that fails adds nothing here; the preview stays to try again.
    void failedBatch()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        ImportScreen *screen = openWith(lines(QStringLiteral("failing.txt"),
                                              {QStringLiteral("Jude 3"), QStringLiteral(""), QStringLiteral("Lone,A lone text")}));
        QVERIFY(screen);
        QCOMPARE(screen->addableCount(), 2);
        FaultServer faults;
        QVERIFY(faults.listen());
        faults.answer("item/CreateMany", answer);
        // The address is switched only once the preview is filled, so the screen opens against the
        // real server and it is the add that meets the fault.
        httpClient().setBaseUrl(answer.isEmpty() ? FaultServer::unreachableUrl() : faults.baseUrl());
        const qsizetype before = localCount();
        QVERIFY(addAndWait(screen));
        QCOMPARE(screen->result(), result);
        QVERIFY(screen->resultIsError());
        QCOMPARE(localCount(), before);
        // Checks the table as well as the list, so an item stored locally before the server's
        // answer would be noticed.
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM items")).value(0).toInt(), before);
        QCOMPARE(screen->preview()->count(Status::failed), 2);
        // Failed lines remain addable, so the button offers the same two again.
        QCOMPARE(screen->addLabel(), QStringLiteral("Add 2 items"));
    }

    // The server refuses a request with an element it would not create, or
    // too many: the reason comes through and nothing is stored.
    void createManyRefused_data()
    {
        // These rows go to HttpItem::createMany directly. The screen sends at most 500 at a time,
        // so it could not produce the second case.
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("badTag");
        QTest::addColumn<QString>("reason");
        // The tag is set on items[1], which the server, counting from 1, calls item 2.
        QTest::newRow("an unknown tag") << 3 << true << QStringLiteral("item 2: unknown tag 999999");
        // One more than the limit; the items themselves are all acceptable.
        QTest::newRow("501 items") << 501 << false << QStringLiteral("at most 500 items in one request");
    }

    void createManyRefused()
    {
        QFETCH(int, count);
        QFETCH(bool, badTag);
        QFETCH(QString, reason);
        QList<ItemWithTags> items;
        for (int i = 1; i <= count; ++i)
            items.append({Item(0, QStringLiteral("Refused %1").arg(i), QStringLiteral("Words."), {}, 0), {}, {}, {}});
        if (badTag)
            items[1].tags = {Tag(999999, QString(), {}, 0, 0)};
        const qsizetype onServer = serverList().size();
        try {
            blockingWait(HttpItem::createMany(items));
            // Reached only if the server accepts the request. QFAIL then returns from the test,
            // and an exception of another type is not caught here and fails it too.
            QFAIL("no refusal");
        } catch (const RequestRefused &refused) {
            QCOMPARE(QString::fromUtf8(refused.what()), reason);
        }
        // The other items were acceptable and still must not be stored: a request is taken whole
        // or not at all.
        QCOMPARE(serverList().size(), onServer);
        QVERIFY(serverTitles().filter(QStringLiteral("Refused ")).isEmpty());
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");
        // Little-endian UTF-16 built by hand: the byte order mark FF FE, then each character's low
        // byte and a zero. That is enough because the text is plain ASCII.
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : QStringLiteral("John 3:16\r\n"))
            utf16.append(char(c.unicode())).append('\0');
        QTest::newRow("UTF-16") << QStringLiteral("utf16.txt") << utf16
                                << QStringLiteral("The file is not UTF-8 text (it is UTF-16). Save it as UTF-8 text and "
                                                  "open it again.");
        QTest::newRow("over 5 MiB") << QStringLiteral("large.txt") << QByteArray(6 * 1024 * 1024, 'a')
                                    << QStringLiteral("The file is larger than 5 MiB, the most a list to import may be. "
                                                      "Split it into smaller files.");
        // The file is not empty: it has a blank line and a line of separators, but no field with
        // text in it.
        QTest::newRow("nothing in it") << QStringLiteral("empty.csv") << QByteArray("\r\n,,\r\n")
                                       << QStringLiteral("There is nothing to add: no line holds a passage or a text.");
        // The text is 13 bytes long and stops after the comma, so the reported position is the
        // very end of the input.
        QTest::newRow("an export that is not JSON") << QStringLiteral("export.json") << QByteArray("{\"format\": 1,")
                                                    << QStringLiteral("The file is not an export of Kardia: it is not "
                                                                      "JSON (unterminated object at byte 13).");
        // This is well-formed JSON with both lists present, so the format number is the only
        // reason to refuse it.
        QTest::newRow("an export of another format")
            << QStringLiteral("future.json") << QByteArray(R"({"format": 2, "practices": [], "events": []})")
            << QStringLiteral("The file is an export in format 2; this version of Kardia restores format 1.");
    }

    // Refused whole: the reason, and nothing that could be added.
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        ImportScreen *screen = openWith(file(name, bytes));
        QVERIFY(screen);
        QCOMPARE(screen->refusal(), refusal);
        QCOMPARE(screen->preview()->rowCount(), 0);
        QVERIFY(!screen->canAdd());
        QVERIFY(!screen->canRestore());
    }

    void missingFile()
    {
        // The file is never written. openWith still returns the screen, because a read that fails
        // also ends and leaves its reason in refusal().
        ImportScreen *screen = openWith(QUrl::fromLocalFile(m_files.filePath(QStringLiteral("gone.txt"))));
        QVERIFY(screen);
        QCOMPARE(screen->refusal(), QStringLiteral("The file could not be opened: No such file or directory."));
    }

    // Pasted text is read like a plain file; an export pasted is an export.
    void pastedText()
    {
        ImportScreen *screen = openImport();
        QVERIFY(screen);
        // A tab separates title and text here, where the CSV tests use a comma. The misspelt book
        // is kept as an unreadable line with a suggestion.
        screen->readText(QStringLiteral("Grace\tAmazing grace\nJhon 3:16\n"));
        QTRY_VERIFY(!screen->reading());
        QCOMPARE(screen->source(), QStringLiteral("Pasted text"));
        QCOMPARE(preview(screen), (QStringList{QStringLiteral("line 1: \u201cGrace\u201d"),
                                              QStringLiteral("line 2: No book called 'Jhon' \u2014 did you mean John?")}));
        // The leading spaces do not keep the text from being recognised as an export. The entries
        // are empty objects, since the summary needs only the length of each list.
        screen->readText(QStringLiteral(R"(  {"format": 1, "exportedAt": "2025-05-03T10:00:00.000Z", "practices": [{}, {}], "events": [{}]})"));
        QTRY_VERIFY(!screen->reading());
        QVERIFY(screen->isExport());
        QCOMPARE(screen->exportSummary(), QStringLiteral("This export of 3 May 2025 holds 2 items and 1 practice event."));
        // The two rows of the text pasted before must be gone, because an export has no line
        // preview.
        QCOMPARE(screen->preview()->rowCount(), 0);
    }

    // Recordings kept on this computer follow their items to new ids, even
    // when two ids trade places.
    void recordingsFollowNewIds()
    {
        const QString first = m_files.filePath(QStringLiteral("first.m4a"));
        const QString second = m_files.filePath(QStringLiteral("second.m4a"));
        // Empty files are enough: the test follows paths and never plays a recording.
        for (const QString &path : {first, second}) {
            QFile recording(path);
            QVERIFY(recording.open(QIODevice::WriteOnly));
        }
        blockingWait(KeptRecordings::keep(9001, first));
        blockingWait(KeptRecordings::keep(9002, second));
        // Moving one entry after the other would overwrite 9002 with the first recording before
        // the second had been moved. The pair 9003 to 9004 has no recording behind it, so it must
        // leave 9004 without one.
        blockingWait(KeptRecordings::repoint({{9001, 9002}, {9002, 9001}, {9003, 9004}}));
        QCOMPARE(blockingWait(KeptRecordings::find(9001)), second);
        QCOMPARE(blockingWait(KeptRecordings::find(9002)), first);
        QCOMPARE(blockingWait(KeptRecordings::find(9004)), std::nullopt);
    }
};

QTEST_MAIN(ImportScreenTest)
#include "import.screen.test.moc"

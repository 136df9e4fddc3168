// The browse, tag and item screens through their C++ classes, against the
// fault server's canned library: popular tags and the tag search, a tag's
// items with refresh and failures, opening an item, adding it to practice,
// the mode choice of a practised item, "Consider Others" and "Add Item".
#include "blocking_wait.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "log_capture.h"
#include "shell.fixture.h"

#include "db/items.dao.h"
#include "helpers/frame.scheduler.h"
#include "http/http.client.h"
#include "http/http.tag.h"
#include "screens/browse/browse.navigator.h"
#include "screens/dialogs/dialogs.h"
#include "screens/item/item.screen.h"
#include "screens/item/item.tags.widget.h"
#include "screens/practice/practice.items.model.h"
#include "screens/practice/practice.items.screen.h"
#include "screens/practice/practice.screen.h"
#include "screens/root.screen.h"
#include "services/authenticated.service.h"
#include "services/browse.service.h"
#include "services/practice.service.h"
#include "services/tag.service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString stamp = QStringLiteral("2024-05-01T09:30:12");
const QString rootRoute = QStringLiteral("/rootScreen");
constexpr qint64 second = 1'000'000; // µs

const Tag bible(1, QStringLiteral("Bible"), stamp, 1, 9);
const Tag grace(2, QStringLiteral("Grace"), stamp, 1, 4);
const Tag hope(3, QStringLiteral("Hope"), stamp, 1, 2);
const Tag broken(4, QStringLiteral("Broken"), stamp, 1, 1);
const Tag empty(5, QStringLiteral("Empty"), stamp, 1, 0);

const ItemWithTags stillness{Item(51, QStringLiteral("Be still"), QStringLiteral("Be still, and know."), stamp, 1),
                             {grace, hope}, {}, {}};
const ItemWithTags john{Item(52, QStringLiteral("John 3:16"), QStringLiteral("KJV"), stamp, 1), {bible, grace}, {}, {}};
const ScriptureReference johnPassage{QStringLiteral("John 3:16"), QStringLiteral("KJV"), QStringLiteral("John 3:16"),
                                     {QStringLiteral("16")},
                                     {QStringLiteral("For God so loved the world, that he gave his only begotten Son.")}};

QJsonObject object(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QByteArray json(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray itemsBody(const QList<ItemWithTags> &items)
{
    QJsonArray array;
    for (const ItemWithTags &item : items) {
        QJsonArray tags;
        for (const Tag &tag : item.tags)
            tags.append(object(tag.toJson()));
        array.append(QJsonObject{{QStringLiteral("item"), object(item.item.toJson())}, {QStringLiteral("tags"), tags}});
    }
    return json(array);
}

QStringList titlesOf(const QVariantList &tags)
{
    QStringList titles;
    for (const QVariant &tag : tags)
        titles.append(tag.value<Tag>().title());
    return titles;
}

QStringList titlesOf(const PracticeItemsModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(model.data(model.index(row), PracticeItemsModel::TitleRole).toString());
    return titles;
}

} // namespace

class LibraryScreensTest : public QObject
{
    Q_OBJECT

    FaultServer m_server;
    qint64 m_now = 1'700'000'000 * second;

    NavService &nav() { return NavService::g(); }
    Navigator &stack() { return *nav().navigator(); }
    RootScreen *root() { return qobject_cast<RootScreen *>(stack().screens().value(0)); }

    qsizetype requests(const QByteArray &method, const QByteArray &path) const
    {
        const auto &all = m_server.requests();
        return std::count_if(all.cbegin(), all.cend(), [&](const auto &r) { return r.method == method && r.path == path; });
    }

    // The Browse tab's navigator as its view leaves it: mounted.
    Navigator *shownBrowseTab()
    {
        Navigator *tab = root()->browseNavigator();
        if (tab)
            tab->setMounted(true);
        return tab;
    }

    // The Browse tab shown, with its first screen.
    Navigator &browseTab()
    {
        root()->_changePage(RootScreen::browseTab);
        return *shownBrowseTab();
    }

    // A tag's screen opened inside the Browse tab, its items loaded.
    TagScreen *openTag(const Tag &tag)
    {
        Navigator &tab = browseTab();
        tab.to(BrowseNavigator::tagRoute, QVariant::fromValue(tag));
        auto *screen = qobject_cast<TagScreen *>(tab.top());
        if (screen && !QTest::qWaitFor([screen] { return !screen->items()->loading(); }, 5000))
            return nullptr;
        return screen;
    }

    ItemScreen *openItem(const ItemWithTags &item)
    {
        nav().to(QStringLiteral("/itemScreen"), QVariant::fromValue(item));
        return qobject_cast<ItemScreen *>(stack().top());
    }

    // Frames keep being drawn until `done`, as a window would draw them,
    // with a Browse tab shown in between mounted by its view.
    template<typename F>
    bool whileDrawing(F done)
    {
        return QTest::qWaitFor([&] {
            shownBrowseTab();
            FrameScheduler::instance().frameDrawn();
            return done();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        m_server.answer("tag/get", FaultServer::response(200, json(QJsonArray{object(hope.toJson()), object(bible.toJson()),
                                                                              object(grace.toJson())})));
        m_server.answer("item/getByTag/2", FaultServer::response(200, itemsBody({stillness, john})));
        m_server.answer("item/getByTag/3", FaultServer::response(200, itemsBody({stillness})));
        m_server.answer("item/getByTag/4", FaultServer::response(200, R"([{"item": "not an item"}])"));
        m_server.answer("item/getByTag/5", FaultServer::response(200, "[]"));
        m_server.answer("scripture/get?version=KJV&reference=John%203%3A16",
                        FaultServer::response(200, johnPassage.toJson().toUtf8()));
        m_server.answer("scripture/copyright?version=KJV", FaultServer::response(200, "Public domain."));
        m_server.answer("practice/Get", FaultServer::response(200, "[]"));
        m_server.answer("practice/Create", FaultServer::response(200, "true"));
        blockingWait(initHttpClient());
        blockingWait(initDatabase());
    }

    // A new run: empty store, fresh services, the root screen shown.
    void init()
    {
        httpClient().setBaseUrl(m_server.baseUrl());
        startShell();
        startRun();
        m_server.clearRequests();
        gi.registerSingleton(std::make_unique<TagService>());
        auto &practice = gi.registerSingleton(std::make_unique<PracticeService>());
        auto &browse = gi.registerSingleton(std::make_unique<BrowseService>(&practice));
        browse.setClock([this] { return m_now; });
        stack().push(rootRoute, stack().build(rootRoute, {}));
        // The Practice tab's first load ends before the services can go.
        auto *list = qobject_cast<PracticeItemsScreen *>(root()->tab());
        QVERIFY(list);
        QTRY_VERIFY(!list->items()->loading());
    }

    void cleanup() { stack().closeAll(); }

    void cleanupTestCase()
    {
        gi.reset();
        closeDatabase();
    }

    // A progress indicator until the tags are in, then the popular ones.
    void browseScreenShowsThePopularTags()
    {
        auto *screen = qobject_cast<BrowseScreen *>(browseTab().top());
        QVERIFY(screen);
        QVERIFY(screen->loading());
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(titlesOf(screen->popularTags()), (QStringList{"Bible", "Grace", "Hope"}));
        QCOMPARE(requests("GET", "tag/get"), 1);

        // The tab shown again finds the tags loaded.
        root()->_changePage(RootScreen::practiceTab);
        screen = qobject_cast<BrowseScreen *>(browseTab().top());
        QVERIFY(!screen->loading());
        QCOMPARE(requests("GET", "tag/get"), 1);
    }

    // An unreachable server ends the progress indicator with "Needs a
    // connection", never an empty library; the tags come once it answers.
    void browseScreenWithoutTheServer()
    {
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        auto *screen = qobject_cast<BrowseScreen *>(browseTab().top());
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(screen->loadProblem(), QStringLiteral("Needs a connection"));
        QCOMPARE(screen->popularTags(), QVariantList());

        httpClient().setBaseUrl(m_server.baseUrl());
        screen->retry();
        QTRY_COMPARE(screen->loadProblem(), QString());
        QVERIFY(!screen->loading());
        QCOMPARE(titlesOf(screen->popularTags()), (QStringList{"Bible", "Grace", "Hope"}));
    }

    // A chip goes through the root screen to the tag's screen in the Browse tab;
    // the tag search opens the first tag it reports.
    void popularChipAndTagSearchOpenTheirTag()
    {
        Navigator &tab = browseTab();
        auto *screen = qobject_cast<BrowseScreen *>(tab.top());
        QTRY_VERIFY(!screen->loading());
        ItemTagsWidget chips;
        chips.setTags(screen->popularTags());
        chips.press(1);
        QVERIFY(whileDrawing([&] { return qobject_cast<TagScreen *>(root()->browseNavigator()->top()); }));
        QCOMPARE(qobject_cast<TagScreen *>(root()->browseNavigator()->top())->tag(), grace);
        QCOMPARE(AppState::g().pendingTagNavigation(), std::nullopt);

        root()->browseNavigator()->pop();
        screen = qobject_cast<BrowseScreen *>(root()->browseNavigator()->top());
        screen->_onTagsSelected({});
        QCOMPARE(root()->browseNavigator()->depth(), 1);
        screen->_onTagsSelected({QVariant::fromValue(hope), QVariant::fromValue(grace)});
        QCOMPARE(qobject_cast<TagScreen *>(root()->browseNavigator()->top())->tag(), hope);
    }

    void tagScreenTitle()
    {
        const TagScreen screen(grace);
        QCOMPARE(screen.title(), QStringLiteral("# Grace"));
        // Pull-to-refresh is awkward with a mouse: the button shows on a desktop.
        QVERIFY(screen.refreshButton());
    }

    // In the server's order, each with its tags; this screen's tag is marked.
    void tagScreenListsItsItems()
    {
        TagScreen *screen = openTag(grace);
        QVERIFY(screen);
        PracticeItemsModel &items = *screen->items();
        QCOMPARE(titlesOf(items), (QStringList{"Be still", "John 3:16"}));
        QCOMPARE(titlesOf(items.data(items.index(0), PracticeItemsModel::TagsRole).toList()),
                 (QStringList{"Grace", "Hope"}));
        QCOMPARE(screen->tagId(), grace.id());
    }

    void tagScreenWithNothingToShow_data()
    {
        QTest::addColumn<Tag>("tag");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << empty << true << QString();
        QTest::newRow("unreadable record") << broken << true << QStringLiteral("Couldn't load the items");
        QTest::newRow("server error") << Tag(6, QStringLiteral("Missing"), stamp, 1, 1) << true // 404
                                      << QStringLiteral("Couldn't load the items");
        QTest::newRow("unreachable") << grace << false << QStringLiteral("Needs a connection");
    }

    // No rows, and either "No items found." or why they could not be loaded.
    void tagScreenWithNothingToShow()
    {
        QFETCH(Tag, tag);
        QFETCH(bool, reachable);
        QFETCH(QString, problem);
        if (!reachable)
            httpClient().setBaseUrl(FaultServer::unreachableUrl());
        TagScreen *screen = openTag(tag);
        QVERIFY(screen);
        QCOMPARE(screen->items()->count(), 0);
        QCOMPARE(screen->loadProblem(), problem);
    }

    // A failed load keeps the rows on screen; the server answering any
    // request again brings the tag's items with nothing to press.
    void tagScreenLoadsAgainWhenTheServerAnswers()
    {
        AuthenticatedService::g().setUser(QStringLiteral(R"({"id":1,"email":"ann@example.org","name":""})"));
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        TagScreen *screen = openTag(grace);
        QVERIFY(screen);
        QCOMPARE(screen->loadProblem(), QStringLiteral("Needs a connection"));
        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(HttpTag::get()); // any request that reaches the server
        QTRY_COMPARE(titlesOf(*screen->items()), (QStringList{"Be still", "John 3:16"}));
        QCOMPARE(screen->loadProblem(), QString());
    }

    // Refreshing reads the tag again, from the server only after a minute.
    void twoRefreshesWithinAMinuteMakeOneRequest()
    {
        TagScreen *screen = openTag(grace);
        QVERIFY(screen);
        m_now += 20 * second;
        screen->refresh();
        QTRY_VERIFY(!screen->items()->loading());
        m_now += 20 * second;
        screen->refresh();
        QTRY_VERIFY(!screen->items()->loading());
        QCOMPARE(screen->items()->count(), 2);
        QCOMPARE(requests("GET", "item/getByTag/2"), 1);

        m_now += 21 * second;
        screen->refresh();
        QTRY_COMPARE(requests("GET", "item/getByTag/2"), 2);
        QTRY_VERIFY(!screen->items()->loading());
        QCOMPARE(screen->items()->count(), 2);
    }

    // A refresh while the first answer is on its way waits for it, rather than
    // showing the empty memory of a tag not yet filled.
    void refreshWhileLoadingKeepsTheItems()
    {
        Navigator &tab = browseTab();
        tab.to(BrowseNavigator::tagRoute, QVariant::fromValue(grace));
        auto *screen = qobject_cast<TagScreen *>(tab.top());
        screen->refresh();
        screen->refresh();
        QTRY_VERIFY(!screen->items()->loading());
        QCOMPARE(titlesOf(*screen->items()), (QStringList{"Be still", "John 3:16"}));
        QCOMPARE(requests("GET", "item/getByTag/2"), 1);
    }

    void tappingACardOpensTheResolvedItem_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("copyright");
        QTest::newRow("plain item") << 0 << stillness.item.content() << QString();
        QTest::newRow("Bible item") << 1 << johnPassage.verses.first() << QStringLiteral("Public domain.");
    }

    // A passage is fetched before the item screen opens above the root screen.
    void tappingACardOpensTheResolvedItem()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(QString, copyright);
        TagScreen *screen = openTag(grace);
        QVERIFY(screen);
        screen->open(row);
        QTRY_VERIFY(qobject_cast<ItemScreen *>(stack().top()));
        auto *item = qobject_cast<ItemScreen *>(stack().top());
        QCOMPARE(stack().depth(), 2);
        QCOMPARE(nav().history().last(), QStringLiteral("/itemScreen"));
        QCOMPARE(item->content(), text);
        QCOMPARE(item->copyright(), copyright);
        QCOMPARE(item->title(), screen->items()->items().at(row).item.title());
        QCOMPARE(item->itemWithTags().tags, screen->items()->items().at(row).tags);
    }

    void addItem_data()
    {
        QTest::addColumn<bool>("onTag");
        QTest::newRow("browse screen") << false;
        QTest::newRow("tag screen") << true;
    }

    // The editor for a new item: no tag from the browse screen, the tag's own from a tag screen.
    void addItem()
    {
        QFETCH(bool, onTag);
        LogCapture log;
        QVariantMap expected{{QStringLiteral("id"), 0}};
        if (onTag) {
            TagScreen *screen = openTag(grace);
            QVERIFY(screen);
            expected.insert(QStringLiteral("tag"), QVariant::fromValue(grace));
            QCOMPARE(screen->newItemArguments(), expected);
            screen->addItem();
        } else {
            auto *screen = qobject_cast<BrowseScreen *>(browseTab().top());
            QCOMPARE(screen->newItemArguments(), expected);
            screen->addItem();
        }
        // The editor is asked for on the app navigator, whether or not it is there yet.
        QTRY_VERIFY(log.has(QStringLiteral("going to: /itemEdit"))
                    || log.has(QStringLiteral("no screen for route /itemEdit")));
        QVERIFY(root()->mounted());
    }

    // Its mode choice opens above it once the item screen has been drawn.
    void itemAlreadyPractisedOpensTheModeChoice()
    {
        blockingWait(PracticeService::g().add(stillness, false));
        ItemScreen *screen = openItem(stillness);
        QVERIFY(screen);
        QVERIFY(whileDrawing([&] { return qobject_cast<PracticeScreen *>(stack().top()); }));
        QCOMPARE(stack().depth(), 3);
        QCOMPARE(stack().screens().at(1), screen);

        // Back on the item screen, "Add to Practice" goes to the mode choice
        // again without adding the item a second time.
        stack().top()->finish();
        QSignalSpy snackbars(&stack(), &Navigator::snackbarRequested);
        screen->addToPractice();
        QTRY_VERIFY(qobject_cast<PracticeScreen *>(stack().top()));
        QCOMPARE(snackbars.size(), 0);
        QCOMPARE(requests("POST", "practice/Create"), 0);
    }

    void itemNotPractisedStaysOpen()
    {
        ItemScreen *screen = openItem(john);
        QVERIFY(screen);
        blockingWait(db().itemsDao().get(john.item.id())); // the screen's own look-up ran before this one
        QCoreApplication::processEvents();
        FrameScheduler::instance().frameDrawn();
        QCoreApplication::processEvents();
        QCOMPARE(stack().top(), screen);
    }

    // Under the spinner: stored, told to the server, out of the tag's list;
    // the mode choice covers the spinner, which ends when it closes.
    void addToPracticeOpensTheModeChoice()
    {
        TagScreen *tag = openTag(grace);
        QVERIFY(tag);
        ItemScreen *screen = openItem(stillness);
        screen->addToPractice();
        QVERIFY(qobject_cast<SpinnerDialog *>(stack().top()));
        QTRY_VERIFY(qobject_cast<PracticeScreen *>(stack().top()));
        QCOMPARE(stack().dialogs().size(), 1);
        QVERIFY(PracticeService::g().contains(stillness.item.id()));
        QTRY_COMPARE(requests("POST", "practice/Create"), 1);
        QCOMPARE(blockingWait(BrowseService::g().getAllByTagId(grace.id())), QList<ItemWithTags>{john});
        QTRY_COMPARE(titlesOf(*tag->items()), QStringList{"John 3:16"}); // no longer offered below

        stack().top()->finish();
        QTRY_COMPARE(stack().top(), screen);
        QCOMPARE(stack().dialogs().size(), 0);
    }

    // A failed add is reported and opens nothing.
    void addToPracticeFailure()
    {
        blockingWait(db().itemsDao().create(stillness.item)); // a stray local row: storing the item fails
        ItemScreen *screen = openItem(stillness);
        QSignalSpy snackbars(&stack(), &Navigator::snackbarRequested);
        screen->addToPractice();
        QTRY_COMPARE(snackbars.size(), 1);
        QVERIFY(snackbars.first().first().toString().startsWith(QStringLiteral("Error: ")));
        QTRY_COMPARE(stack().top(), screen);
        QVERIFY(!PracticeService::g().contains(stillness.item.id()));
        QCOMPARE(requests("POST", "practice/Create"), 0);
    }

    void considerOthers()
    {
        // Without tags: nothing at all.
        ItemWithTags untagged = stillness;
        untagged.tags.clear();
        ItemScreen *screen = openItem(untagged);
        const QStringList history = nav().history();
        screen->considerOthers();
        FrameScheduler::instance().frameDrawn();
        QCOMPARE(stack().top(), screen);
        QCOMPARE(nav().history(), history);
        QCOMPARE(AppState::g().selectedTab(), RootScreen::practiceTab);
        QCOMPARE(AppState::g().pendingTagNavigation(), std::nullopt);

        // With tags: the first tag's screen in the Browse tab.
        screen->finish();
        screen = openItem(stillness);
        screen->considerOthers();
        QCOMPARE(stack().depth(), 1);
        QVERIFY(whileDrawing([&] {
            Navigator *tab = root()->browseNavigator();
            return tab && qobject_cast<TagScreen *>(tab->top());
        }));
        QCOMPARE(qobject_cast<TagScreen *>(root()->browseNavigator()->top())->tag(), grace);
    }
};

QTEST_MAIN(LibraryScreensTest)
#include "library.screens.test.moc"

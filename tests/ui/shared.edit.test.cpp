// Editing an item someone else created, in the application's window against
// the real server: the editor's note and "Save as my copy", the version
// picker offering what the server serves, and the copy on the practice list.
// Screenshots, light and dark, land in the build folder.
#include "app.startup.h"
#include "blocking_wait.h"
#include "http/http.user.h"
#include "my.app.h"
#include "platform/platform.h"
#include "screens/item/item.edit.screen.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "services/practice.service.h"
#include "test_server.h"
#include "theme/theme.state.h"
#include "ui_driver.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Sets up two accounts, a writer who owns an item and a reader who has that item and a library
// passage on the practice list, then opens the reader's window. The two editor slots open both
// items and leave without saving, so the list stays the same for each. savedCopyTakesItsPlace()
// runs last because saving replaces the first entry. It checks the outcome on both sides, through
// the reader's service and through the writer's own requests.
Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {
const QString reader = QStringLiteral("reader@example.org");
// Used to create the writer's item and again to check both titles after the save.
const QString sharedTitle = QStringLiteral("Still waters");
} // namespace

class SharedEditTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    // Declared after m_server, so it is destroyed before the server it talks to.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    UiDriver m_ui{qEnvironmentVariable("KARDIA_SCREENSHOTS", QDir::currentPath() + QStringLiteral("/screenshots"))};
    // The id of the writer's item, filled in by initTestCase(). The saved copy must have a
    // different one.
    qint64 m_sharedId = 0;

    QQuickItem *item(const QString &name) const { return m_ui.item(name); }
    void settle() { QVERIFY(m_ui.settle()); }

    QJsonArray get(const QString &path, const QNetworkCookie &cookie) const
    {
        // A body that isn't a JSON array gives an empty array, so the loops over the result then
        // run zero times.
        return QJsonDocument::fromJson(m_server.request("GET", path, {}, cookie).body).array();
    }

    // The editor of the card at `index`, through its row menu.
    void openEditorOf(int index)
    {
        // Waits for the card because the list may still be loading, then settles before each
        // click, so that the row and its menu have stopped moving when they are hit.
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("practiceCard%1").arg(index)), 15000);
        settle();
        QVERIFY(m_ui.click(QStringLiteral("practiceMenu%1").arg(index)));
        settle();
        QVERIFY(m_ui.click(QStringLiteral("editPracticeItem")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/itemEdit")));
        // The note may appear after the route has changed, so it has its own wait. Both texts
        // checked here belong to items the reader doesn't own, and a call for an own item would
        // fail.
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("sharedNote")), 10000);
        QCOMPARE(m_ui.textOf(QStringLiteral("sharedNote")),
                 QStringLiteral("This item is shared with others. Saving makes your own copy; theirs stays as it is."));
        QCOMPARE(item(QStringLiteral("saveButton"))->property("label").toString(), QStringLiteral("Save as my copy"));
    }

    void backToTheList()
    {
        // Goes through the navigation service, which serves two cases: leaving an editor without
        // saving, and leaving the practice screen that opens after a save.
        NavService::g().backUntil();
        settle();
    }

    // Both shared items' editors: the plain one, and the passage with its pickers.
    void shootEditors(const QString &mode)
    {
        // Card 0 is the writer's item and card 1 the passage, the order in which initTestCase()
        // added them.
        openEditorOf(0);
        settle();
        QVERIFY(m_ui.shot(QStringLiteral("editor-shared-") + mode));
        backToTheList();

        openEditorOf(1);
        // The passage's text arrives after the editor opens. Waiting for it keeps a half-filled
        // page out of the screenshot and comes before the served versions are looked at.
        QTRY_VERIFY_WITH_TIMEOUT(m_ui.textOf(QStringLiteral("passagePreview")).contains(QLatin1String("For God so loved")),
                                 10000);
        auto *editor = qobject_cast<ItemEditScreen *>(NavService::g().navigator()->top());
        QVERIFY(editor && !editor->servedVersions().isEmpty());
        settle();
        QVERIFY(m_ui.shot(QStringLiteral("editor-shared-bible-") + mode));
        // The language picker's list: only the languages the server serves.
        QVERIFY(m_ui.click(QStringLiteral("languagePicker")));
        settle();
        QVERIFY(m_ui.shot(QStringLiteral("editor-shared-languages-") + mode));
        // Closes the picker's list first, so that going back starts from the editor itself.
        QTest::keyClick(m_ui.window(), Qt::Key_Escape);
        settle();
        backToTheList();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_server.start());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        qputenv("KARDIA_API_URL", m_server.baseUrl().toString().toUtf8());

        // Another user's item, and a passage of the library, on the reader's list.
        const QNetworkCookie writer = m_server.signIn(QStringLiteral("writer@example.org"));
        qint64 faith = 0;
        qint64 bible = 0;
        // The server assigns the tag ids, so they are looked up by title. A title that isn't found
        // leaves the id at 0.
        for (const QJsonValue &tag : get(QStringLiteral("tag/get"), writer)) {
            if (tag[QStringLiteral("title")].toString() == QStringLiteral("Faith"))
                faith = tag[QStringLiteral("id")].toInteger();
            if (tag[QStringLiteral("title")].toString() == QStringLiteral("Bible"))
                bible = tag[QStringLiteral("id")].toInteger();
        }
        // Requests name their fields with a capital, as in "Title", while the answers are read
        // with "title". The JSON lookup is case-sensitive, so the two spellings can't be swapped.
        const QJsonObject body{{QStringLiteral("Item"), QJsonObject{{QStringLiteral("Title"), sharedTitle},
                                                                    {QStringLiteral("Content"), QStringLiteral("He leadeth me beside the still waters.\nHe restoreth my soul.")}}},
                               {QStringLiteral("Tags"), QJsonArray{QJsonObject{{QStringLiteral("Id"), faith}, {QStringLiteral("Title"), QStringLiteral("Faith")}}}}};
        const auto created = m_server.request("POST", QStringLiteral("item/Create"), QJsonDocument(body).toJson(), writer);
        QCOMPARE(created.status, 200);
        m_sharedId = QJsonDocument::fromJson(created.body)[QStringLiteral("item")][QStringLiteral("id")].toInteger();
        qint64 john = 0;
        for (const QJsonValue &entry : get(QStringLiteral("item/getByTag/%1").arg(bible), writer)) {
            if (entry[QStringLiteral("item")][QStringLiteral("title")].toString() == QStringLiteral("John 3:16"))
                john = entry[QStringLiteral("item")][QStringLiteral("id")].toInteger();
        }
        const QNetworkCookie readerCookie = m_server.signIn(reader);
        // The order fixes the card numbers used later: the shared item becomes card 0, John 3:16
        // card 1.
        for (const qint64 id : {m_sharedId, john})
            QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), QByteArray::number(id), readerCookie).status, 200);

        QQuickStyle::setStyle(QStringLiteral("Material"));
        registerPlatformServices();
        QCoro::waitFor(initCoreServices());
        // Signs in through the services before the window exists, so the window opens straight on
        // the root screen. The request has to finish first, because it makes the server issue the
        // code that latestCode() then reads.
        blockingWait(HttpUser::emailAuthLink(reader));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(reader, m_server.latestCode(reader))).data);
        m_engine = m_ui.openWindow();
        QVERIFY(m_engine);
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
    }

    void editorsLight() { shootEditors(QStringLiteral("light")); }

    void editorsDark()
    {
        ThemeState::g().setIsDarkMode(true);
        // A fixed wait for the length of the fade, so that no screenshot catches colours between
        // the two themes.
        QTest::qWait(MyApp::themeAnimationMs); // the theme fades in
        settle();
        shootEditors(QStringLiteral("dark"));
    }

    void savedCopyTakesItsPlace()
    {
        openEditorOf(0);
        QQuickItem *title = item(QStringLiteral("titleField"));
        QVERIFY(title);
        // The title control wraps the real text input in its "field" property, and the keys have
        // to go to that input. End then puts the cursor behind the text, so typing appends: "Still
        // waters" becomes "Still waters, mine".
        title->property("field").value<QQuickItem *>()->forceActiveFocus();
        QTest::keyClick(m_ui.window(), Qt::Key_End);
        m_ui.typeText(QStringLiteral(", mine"));
        settle();
        QVERIFY(m_ui.click(QStringLiteral("saveButton")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/practiceScreen")));
        backToTheList();
        // Waiting for the second card shows that the list has loaded again. The screenshot's name
        // says dark because editorsDark() left that theme on.
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("practiceCard1")), 10000);
        settle();
        QVERIFY(m_ui.shot(QStringLiteral("practice-list-copy-dark")));

        const QList<PracticeWithItemWithTags> list = blockingWait(PracticeService::g().getAll());
        // Still two entries: the copy has replaced the shared item, where an added copy would make
        // three. It also keeps the first place, as the title check on the first entry shows.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().itemWithTags.item.title(), sharedTitle + QStringLiteral(", mine"));
        QVERIFY(list.first().itemWithTags.item.id() != m_sharedId);
        // The writer's item is as it was.
        const QNetworkCookie writer = m_server.signIn(QStringLiteral("writer@example.org"));
        // Nothing here put the item on the writer's practice list explicitly, so the check relies
        // on item/Create having done so.
        const QJsonArray writers = get(QStringLiteral("practice/Get"), writer);
        QCOMPARE(writers.first()[QStringLiteral("itemWithTags")][QStringLiteral("item")][QStringLiteral("title")].toString(),
                 sharedTitle);
    }
};

QTEST_MAIN(SharedEditTest)
#include "shared.edit.test.moc"

// Bringing a list in, in the application's window against the real server:
// opened from the user menu, a file previewed line by line, its lines added,
// a file refused and an export ready to restore. Screenshots, light and
// dark, land in the build folder.
#include "app.startup.h"
#include "blocking_wait.h"
#include "http/http.user.h"
#include "my.app.h"
#include "platform/platform.h"
#include "screens/import/import.screen.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "services/practice.service.h"
#include "test_server.h"
#include "theme/theme.state.h"
#include "ui_driver.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// The window is loaded from this module's resources, and a static plugin has to be imported by
// name to be linked in.
Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {

const QString reader = QStringLiteral("lister@example.org");

// Starts with a UTF-8 byte order mark and has eight records after the header. The quoted text
// contains a line break, so that record spans two lines. "rom 8:28" repeats the first verse in
// another spelling, and "Psalm 23" meets the entry made in initTestCase(). The literal is split
// before "7" because the compiler would otherwise read that digit as part of the hex escape for
// the dash.
const QByteArray mixed = "\xEF\xBB\xBFreference,version,title,text,tags\r\n"
                         "Romans 8:28,,,,\r\n"
                         "Ps 151,KJV,,,\r\n"
                         ",,Grace,\"Amazing grace, how sweet\r\nthe sound\",Hymns; Grace\r\n"
                         "John 3:16,WEB,,,\r\n"
                         "rom 8:28,,,,\r\n"
                         "Psalm 23,,,,\r\n"
                         "Jhon 3:16,,,,\r\n"
                         "1 Cor 13:4\xE2\x80\x93" "7,,,,Love\r\n";

} // namespace

// Both tests walk through the same journey with the same user. light() has to run first: the lines
// it adds are what dark() then meets as already on the list.
class ImportUiTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    QTemporaryDir m_files;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    UiDriver m_ui{qEnvironmentVariable("KARDIA_SCREENSHOTS", QDir::currentPath() + QStringLiteral("/screenshots"))};

    void settle() { QVERIFY(m_ui.settle()); }
    void shot(const QString &name) { QVERIFY(m_ui.shot(name)); }

    QUrl file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile out(path);
        // A short write counts as a failure and gives an empty URL. On success the file is closed
        // as the function returns, so the caller finds it complete.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return QUrl::fromLocalFile(path);
    }

    // The import screen, opened from the user menu as a user opens it.
    ImportScreen *openImport()
    {
        // QVERIFY returns without a value and cannot be used in a function that returns a pointer.
        // Failures come back as null instead, and journey() checks for that.
        if (!m_ui.click(QStringLiteral("userMenuButton")))
            return nullptr;
        settle();
        if (!m_ui.click(QStringLiteral("menuImport")) || !m_ui.waitForRoute(QStringLiteral("/importScreen")))
            return nullptr;
        auto *screen = qobject_cast<ImportScreen *>(NavService::g().navigator()->top());
        // The screen can be on top before it is ready for a file, so this waits up to 10 s more.
        if (screen && !QTest::qWaitFor([screen] { return screen->ready(); }, 10000))
            return nullptr;
        return screen;
    }

    void read(ImportScreen *screen, const QUrl &url)
    {
        screen->openFile(url);
        // openFile() may return before the file has been read; the results are looked at only once
        // reading() is false again.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->reading(), 10000);
        settle();
    }

    void backToTheList()
    {
        NavService::g().backUntil();
        settle();
    }

    void journey(const QString &mode)
    {
        ImportScreen *screen = openImport();
        QVERIFY(screen);
        shot(QStringLiteral("import-empty-") + mode);

        // The second time round, two lines are new and the rest on the list.
        const QByteArray verses = mode == QStringLiteral("light")
                                      ? mixed
                                      : QByteArray(mixed).replace("8:28", "8:31").replace("Grace", "Mercy");
        // In the dark round "8:28" becomes "8:31" in two records, so the second still repeats the
        // first. "Grace" becomes "Mercy" as title and tag, while "Amazing grace" stays, since the
        // replacement is case-sensitive.
        read(screen, file(QStringLiteral("verses-%1.csv").arg(mode), verses));
        QVERIFY(m_ui.item(QStringLiteral("importVersionPicker")));
        QVERIFY(m_ui.item(QStringLiteral("previewRow0")));
        shot(QStringLiteral("import-preview-") + mode);

        QVERIFY(m_ui.click(QStringLiteral("addItemsButton")));
        // The first batch is on its way: the window is drawn before its answer is read.
        QVERIFY(screen->adding());
        // No settle() before this picture: it would run the event loop, and the answer could
        // arrive before the busy state is captured.
        shot(QStringLiteral("import-adding-") + mode);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->adding(), 30000);
        settle();
        QVERIFY(!screen->resultIsError());
        // Compares the window with the screen object, so the wording can change without touching
        // this test.
        QCOMPARE(m_ui.textOf(QStringLiteral("importResult")), screen->result());
        shot(QStringLiteral("import-added-") + mode);

        // UTF-16 little-endian by hand: the mark FF FE, then each character's low byte and a zero,
        // so "J" becomes 4A 00. This works because the text is plain ASCII; its 11 characters give
        // 24 bytes with the mark.
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : QStringLiteral("John 3:16\r\n"))
            utf16.append(char(c.unicode())).append('\0');
        read(screen, file(QStringLiteral("utf16.txt"), utf16));
        QCOMPARE(m_ui.textOf(QStringLiteral("importRefusal")), screen->refusal());
        // The same screen showed this button for the previous file, so this also proves that a
        // refused file takes it away.
        QVERIFY(!m_ui.item(QStringLiteral("addItemsButton")));
        shot(QStringLiteral("import-refused-") + mode);

        // An export with nothing in it is enough to offer the restore. The button is not pressed,
        // so the list stays as it is for the next round.
        read(screen, file(QStringLiteral("kardia-export.json"),
                          R"({"format": 1, "exportedAt": "2025-05-03T10:00:00.000Z", "practices": [], "events": [],
                              "settings": {}, "recordings": []})"));
        QVERIFY(m_ui.isEnabled(QStringLiteral("restoreButton")));
        shot(QStringLiteral("import-export-") + mode);
        backToTheList();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_server.start());
        // Has to come after the application name, which the folder's path depends on, and before
        // the services start.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        qputenv("KARDIA_API_URL", m_server.baseUrl().toString().toUtf8());

        QQuickStyle::setStyle(QStringLiteral("Material"));
        registerPlatformServices();
        QCoro::waitFor(initCoreServices());
        blockingWait(HttpUser::emailAuthLink(reader));
        // The request above has been waited for, so its code is in the outbox when latestCode()
        // looks.
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(reader, m_server.latestCode(reader))).data);
        // Psalm 23 is on the list already.
        const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
        // Stored as "Psalms 23" while the file says "Psalm 23", so the two have to be matched by
        // meaning and not by spelling.
        QVERIFY(blockingWait(PracticeService::g().createMany(
            {{Item(0, QStringLiteral("Psalms 23"), QStringLiteral("KJV"), now, 0), {Tag(0, QStringLiteral("Bible"), now, 0, 0)}, {}, {}}})));
        m_engine = m_ui.openWindow();
        QVERIFY(m_engine);
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
    }

    void light() { journey(QStringLiteral("light")); }

    void dark()
    {
        ThemeState::g().setIsDarkMode(true);
        // Waits for the fade before the first picture of the round is taken.
        QTest::qWait(MyApp::themeAnimationMs); // the theme fades in
        settle();
        journey(QStringLiteral("dark"));
    }
};

QTEST_MAIN(ImportUiTest)
#include "import.ui.test.moc"

// The application's window showing a practice list of 1,000 items.
//   practice_list_memory seed DIR   fills a server data folder with the list
//   practice_list_memory show DIR   serves it, signs in, shows the Practice tab
//                                   and prints "peak memory: N kB" once the
//                                   list is on screen
//   practice_list_memory serve DIR  serves it, prints "url: …" and runs until
//                                   its input closes
//   practice_list_memory start      a later start of the user signed in by
//                                   show, against KARDIA_API_URL (a server or
//                                   none): prints "first frame: N ms, list on
//                                   screen: M ms" from process start
#include "blocking_wait.h"
#include "peak.memory.h"
#include "practice.list.seed.h"
#include "test_server.h"

#include "app.startup.h"
#include "http/http.client.h"
#include "platform/platform.h"
#include "screens/root.screen.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(KardiaPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString email = u"memory@example.org"_s;

// Delegates are visual children only, so the walk follows childItems().
bool hasItem(QQuickItem *node, const QString &name)
{
    if (node->objectName() == name)
        return true;
    const QList<QQuickItem *> children = node->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&](QQuickItem *child) { return hasItem(child, name); });
}

// Milliseconds since the kernel started this process (10 ms steps).
double sinceProcessStart()
{
    QFile stat(u"/proc/self/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis; starttime is field 22.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double started = fields.value(19).toDouble() * 1000 / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6 - started;
}

// Main.qml in the Material style, as the application loads it.
QObject *loadWindow(QQmlApplicationEngine &engine)
{
    engine.addImportPath(u"qrc:/"_s);
    engine.load(QUrl(u"qrc:/Kardia/qml/Main.qml"_s));
    return engine.rootObjects().isEmpty() ? nullptr : engine.rootObjects().first();
}

// Opens the Practice tab once the root screen is up and waits for its first card.
bool practiceListShown(QObject *window)
{
    if (!QTest::qWaitFor([] { return qobject_cast<RootScreen *>(NavService::g().navigator()->top()); }, 20000))
        return false;
    qobject_cast<RootScreen *>(NavService::g().navigator()->top())->_changePage(RootScreen::practiceTab);
    QQuickItem *content = qobject_cast<QQuickWindow *>(window)->contentItem();
    return QTest::qWaitFor([&] { return hasItem(content, u"practiceCard0"_s); }, 60000);
}

int seed(const QString &dir)
{
    TestServer server;
    if (!server.start(dir))
        return 1;
    QCoro::waitFor(initCoreServices());
    httpClient().setBaseUrl(server.baseUrl());
    return bench::signInAndSeed(server, email) ? 0 : 1;
}

int show(const QString &dir)
{
    TestServer server;
    if (!server.start(dir))
        return 1;
    qputenv("KARDIA_API_URL", server.baseUrl().toString().toUtf8());
    QQuickStyle::setStyle(u"Material"_s);
    registerPlatformServices();
    QCoro::waitFor(initCoreServices());
    if (!bench::signIn(server, email))
        return 1;
    QQmlApplicationEngine engine;
    QObject *window = loadWindow(engine);
    if (!window || !practiceListShown(window))
        return 1;
    QTest::qWait(1000); // a second of frames with the list on screen
    std::printf("peak memory: %lld kB\n", peakMemoryKb());
    return 0;
}

int serve(const QString &dir)
{
    TestServer server;
    if (!server.start(dir))
        return 1;
    std::printf("url: %s\n", qPrintable(server.baseUrl().toString()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, qApp, [] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

int start()
{
    QQuickStyle::setStyle(u"Material"_s);
    registerPlatformServices();
    QCoro::waitFor(initCoreServices());
    if (!AuthenticatedService::g().isAuthenticated()) {
        std::fprintf(stderr, "no user signed in: run show first\n");
        return 1;
    }
    QQmlApplicationEngine engine;
    QObject *window = loadWindow(engine);
    if (!window)
        return 1;
    double firstFrame = -1;
    QObject::connect(qobject_cast<QQuickWindow *>(window), &QQuickWindow::frameSwapped, window,
                     [&] { if (firstFrame < 0) firstFrame = sinceProcessStart(); });
    if (!practiceListShown(window))
        return 1;
    std::printf("first frame: %.0f ms, list on screen: %.0f ms\n", firstFrame, sinceProcessStart());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "seed") == 0)
        qputenv("QT_QPA_PLATFORM", "offscreen"); // seeding shows nothing
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"kardia-memory-bench"_s);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList arguments = app.arguments();
    // start and serve keep the user's data from an earlier show.
    if (arguments.value(1) == u"start"_s)
        return start();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: practice_list_memory seed|show|serve DIR, or start\n");
        return 2;
    }
    if (arguments[1] == u"serve"_s)
        return serve(arguments[2]);
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    if (arguments[1] == u"seed"_s)
        return seed(arguments[2]);
    if (arguments[1] == u"show"_s)
        return show(arguments[2]);
    return 2;
}

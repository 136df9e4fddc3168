// Peak memory of the application showing a practice list of 1,000 items.
//   practice_list_memory seed DIR   fills a server data folder with the list
//   practice_list_memory show DIR   serves it, signs in, shows the Practice tab
//                                   and prints "peak memory: N kB" once the
//                                   list is on screen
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
    engine.addImportPath(u"qrc:/"_s);
    engine.load(QUrl(u"qrc:/Kardia/qml/Main.qml"_s));
    if (engine.rootObjects().isEmpty())
        return 1;
    QObject *window = engine.rootObjects().first();
    if (!QTest::qWaitFor([] { return qobject_cast<RootScreen *>(NavService::g().navigator()->top()); }, 20000))
        return 1;
    qobject_cast<RootScreen *>(NavService::g().navigator()->top())->_changePage(RootScreen::practiceTab);
    QQuickItem *content = qobject_cast<QQuickWindow *>(window)->contentItem();
    const QString card = u"practiceCard0"_s;
    if (!QTest::qWaitFor([&] { return hasItem(content, card); }, 60000))
        return 1;
    QTest::qWait(1000); // a second of frames with the list on screen
    std::printf("peak memory: %lld kB\n", peakMemoryKb());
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
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: practice_list_memory seed|show DIR\n");
        return 2;
    }
    if (arguments[1] == u"seed"_s)
        return seed(arguments[2]);
    if (arguments[1] == u"show"_s)
        return show(arguments[2]);
    return 2;
}

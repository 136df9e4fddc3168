#include "globals/service.registry.h"
#include "my.app.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/single.instance.h"
#include "storage/storage.container.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {

// --help and --version answer before any window system is needed; other
// arguments are left to Qt (-platform, -style and the like).
std::optional<int> answerCommandLine(int argc, char *argv[])
{
    if (argc < 2)
        return std::nullopt;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kardia"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KARDIA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Kardia: learn Bible passages and short texts by heart.\n"
        "The server is taken from KARDIA_API_URL (default http://127.0.0.1:8080/)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("kardia %s\n", KARDIA_VERSION);
        return 0;
    }
    return std::nullopt;
}

// The window of a failed start-up ends the application when closed; without
// one there is nothing to wait for.
QCoro::Task<> startUp(QQmlApplicationEngine &engine, bool &failed)
{
    if (co_await startApplication(engine, QUrl(QStringLiteral("qrc:/Kardia/qml/Main.qml"))))
        co_return;
    failed = true;
    if (QGuiApplication::topLevelWindows().isEmpty())
        QCoreApplication::exit(1);
}

int runApplication(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("kardia"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kardia"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KARDIA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("kardia"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kardia.svg")));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // Before anything opens a store in the data folder: a second window would
    // rebuild the cache under the first and send from the same outbox.
    SingleInstance instance(documentsDirectory());
    switch (instance.claim()) {
    case SingleInstance::Claim::held:
        break;
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::unanswered:
    case SingleInstance::Claim::failed:
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, &app, &SingleInstance::raiseWindows);
    registerPlatformServices();

    int status = 0;
    bool failed = false;
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/")); // the Kardia module lives in the resources
        QTimer::singleShot(0, &app, [&engine, &failed] { startUp(engine, failed); });
        status = QGuiApplication::exec();
    }
    // Services go before the application object; the last settings reach the disk.
    gi.reset();
    StorageContainer::flush();
    return failed ? 1 : status;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;
    const int status = runApplication(argc, argv);
    // Everything of the application's is closed by now. The library globals'
    // destructors are not run: Qt 6.4 destroys its PulseAudio engine there
    // and disconnects it without the lock of its main loop, whose thread is
    // still running, and now and then libpulse aborts the finished process.
    std::fflush(nullptr);
    std::_Exit(status);
}

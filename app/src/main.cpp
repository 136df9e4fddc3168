#include "globals/service.registry.h"
#include "my.app.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/single.instance.h"
#include "remind/reminder.h"
#include "services/app.state.h"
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
#include <variant>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {

// What the command line asks of a run that opens the window.
struct WindowRun
{
    bool review = false; // start the review once the list has loaded
};

// --help, --version and --remind are answered before any window system is
// needed; other arguments are left to Qt (-platform, -style and the like).
std::variant<int, WindowRun> answerCommandLine(int argc, char *argv[])
{
    if (argc < 2)
        return WindowRun{};
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kardia"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KARDIA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Kardia: learn Bible passages and short texts by heart.\n"
        "The server is taken from KARDIA_API_URL (default http://127.0.0.1:8080/)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption remind(QStringLiteral("remind"),
                                    QStringLiteral("Without a window: notify once today of what is due, then end."));
    const QCommandLineOption review(QStringLiteral("review"),
                                    QStringLiteral("Start the review of what is due once the list has loaded."));
    parser.addOptions({remind, review});
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("kardia %s\n", KARDIA_VERSION);
        return 0;
    }
    if (parser.isSet(remind))
        return Reminder::run();
    return WindowRun{parser.isSet(review)};
}

// The review waits in the app state until the practice list has loaded.
void requestReview()
{
    if (gi.isRegistered<AppState>())
        AppState::g().requestReview();
}

// The window of a failed start-up ends the application when closed; without
// one there is nothing to wait for.
QCoro::Task<> startUp(QQmlApplicationEngine &engine, bool &failed, bool review)
{
    QCoro::Task<bool> started = startApplication(engine, QUrl(QStringLiteral("qrc:/Kardia/qml/Main.qml")));
    // The app state is among the first services, made before the start first waits.
    if (review)
        requestReview();
    if (co_await started)
        co_return;
    failed = true;
    if (QGuiApplication::topLevelWindows().isEmpty())
        QCoreApplication::exit(1);
}

int runApplication(int argc, char *argv[], WindowRun run)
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
    switch (instance.claim(run.review ? SingleInstance::Ask::review : SingleInstance::Ask::raise)) {
    case SingleInstance::Claim::held:
        break;
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::unanswered:
    case SingleInstance::Claim::failed:
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, &app, &SingleInstance::raiseWindows);
    QObject::connect(&instance, &SingleInstance::reviewRequested, &app, &requestReview);
    registerPlatformServices();

    int status = 0;
    bool failed = false;
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/")); // the Kardia module lives in the resources
        QTimer::singleShot(0, &app, [&engine, &failed, run] { startUp(engine, failed, run.review); });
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
    const std::variant<int, WindowRun> answered = answerCommandLine(argc, argv);
    const int status = std::holds_alternative<int>(answered)
        ? std::get<int>(answered)
        : runApplication(argc, argv, std::get<WindowRun>(answered));
    // Everything of the application's is closed by now. The library globals'
    // destructors are not run: Qt 6.4 destroys its PulseAudio engine there
    // and disconnects it without the lock of its main loop, whose thread is
    // still running, and now and then libpulse aborts the finished process.
    std::fflush(nullptr);
    std::_Exit(status);
}

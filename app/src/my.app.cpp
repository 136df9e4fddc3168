/*
 * Brings the application up and shows why when that fails. startApplication first awaits the core
 * services and then loads the root view, since a MyApp reads its route and theme from those
 * services as it is built. The window then calls start(), which attaches the frame scheduler and
 * fills an empty navigator. Either failure ends in failed(), which opens a window that does not
 * depend on the application's engine.
 */
#include "my.app.h"

#include "app.startup.h"
#include "globals/dev.global.h"
#include "helpers/frame.scheduler.h"
#include "screens/screens.h"
#include "services/app.state.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "theme/theme.state.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlError>
#include <cstdio>

// Login and theme are read once, here; a later change shows only in the next MyApp that is built.
MyApp::MyApp(QObject *parent)
    : QObject(parent)
    , m_initialRoute(AuthenticatedService::g().isAuthenticated() ? QStringLiteral("/rootScreen")
                                                                 : QStringLiteral("/loginScreen"))
    , m_isDarkMode(ThemeState::g().isDarkMode())
{
    // Observes the application's lifecycle for as long as it exists.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        AppState::g().updateLifecycleState(AppState::fromPlatform(state));
    });
}

MyApp::~MyApp() = default;

void MyApp::start(QQuickWindow *window)
{
    FrameScheduler::instance().attach(window);
    Navigator *navigator = NavService::g().navigator();
    // The task from push is dropped on purpose: a QCoro task runs on without its handle, and
    // nobody waits for the first screen's result.
    if (navigator->depth() == 0)
        navigator->push(m_initialRoute, navigator->build(m_initialRoute, {}));
    reportFirstFrame();
}

void MyApp::reportFirstFrame()
{
    // For the start-up benchmark: "1" prints the line, "quit" also ends the run.
    static bool reported = false;
    const QByteArray mode = qgetenv("KARDIA_REPORT_FIRST_FRAME");
    if (mode.isEmpty() || reported)
        return;
    // Set before the frame arrives, and static, so a rebuilt MyApp that calls start() again does
    // not print a second line.
    reported = true;
    afterNextFrame([quit = mode == "quit"] {
        std::fputs("first frame\n", stdout);
        std::fflush(stdout);
        if (quit)
            QCoreApplication::quit();
    });
}

namespace {

const QByteArray failureView = R"(
import QtQuick
import QtQuick.Window

Window {
    id: window
    required property string reason
    width: 560
    height: 240
    visible: true
    title: "Kardia"

    TextEdit {
        objectName: "reason"
        anchors.fill: parent
        anchors.margins: 24
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        text: "Kardia could not start.\n\n" + window.reason
    }
}
)";

// Returns false so that startApplication can report and end in one statement.
bool failed(const QString &reason)
{
    d(QStringLiteral("start-up failed: ") + reason);
    showStartupFailure(reason);
    return false;
}

} // namespace

QQuickWindow *showStartupFailure(const QString &reason)
{
    // An engine of its own: the application's may be what failed.
    static QQmlEngine *engine = new QQmlEngine(qApp);
    QQmlComponent component(engine);
    component.setData(failureView, QUrl(QStringLiteral("startupFailure.qml")));
    // The view declares reason as a required property, so it must be given at creation; setting it
    // afterwards would be too late.
    auto *window = qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{QStringLiteral("reason"), reason}}));
    if (!window) {
        d(QStringLiteral("the failure window could not be shown: ") + component.errorString());
        return nullptr;
    }
    // Closing hides the window, which deletes it. The deletion is deferred because the window is
    // still emitting this signal.
    QObject::connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
        if (!visible)
            window->deleteLater();
    });
    return window;
}

// mainView is taken by value because the coroutine may suspend before using it; the engine is a
// reference and must outlive the task.
QCoro::Task<bool> startApplication(QQmlApplicationEngine &engine, QUrl mainView)
{
    try {
        co_await initCoreServices();
    } catch (const std::exception &error) {
        co_return failed(QString::fromUtf8(error.what()));
    } catch (...) {
        co_return failed(QStringLiteral("an unknown error"));
    }

    QStringList errors;
    // The lambda writes to the local errors list, so the connection must be cut before this
    // coroutine ends.
    const auto collect = QObject::connect(&engine, &QQmlEngine::warnings, &engine,
                                          [&errors](const QList<QQmlError> &warnings) {
                                              for (const QQmlError &warning : warnings)
                                                  errors << warning.toString();
                                          });
    engine.load(mainView);
    QObject::disconnect(collect);
    // The root objects decide, not the warnings: a view that loads with warnings still counts as
    // started.
    if (engine.rootObjects().isEmpty()) {
        co_return failed(errors.isEmpty() ? QStringLiteral("the interface could not be loaded from ") + mainView.toString()
                                          : errors.join(QLatin1Char('\n')));
    }
    co_return true;
}

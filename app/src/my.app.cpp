#include "my.app.h"

#include "app.state.h"
#include "services/authenticated.service.h"
#include "screens/screens.h"
#include "screens/settings/theme.state.h"
#include "services/frame.scheduler.h"
#include "services/nav.service.h"

#include <QGuiApplication>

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
    if (navigator->depth() == 0)
        navigator->push(m_initialRoute, Screens::build(m_initialRoute, {}));
}

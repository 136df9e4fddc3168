#include "app.startup.h"

#include "db/database.h"
#include "http/http.client.h"
#include "screens/dialogs/dialogs.h"
#include "screens/screens.h"
#include "services/app.state.h"
#include "services/authenticated.service.h"
#include "services/browse.service.h"
#include "services/day.watcher.h"
#include "services/due.listening.h"
#include "services/grade.undo.h"
#include "services/mpris.player.h"
#include "services/nav.service.h"
#include "services/outbox.service.h"
#include "services/practice.service.h"
#include "services/user.settings.h"
#include "services/sign.out.service.h"
#include "services/socket.service.h"
#include "services/tag.service.h"
#include "storage/storage.service.h"
#include "theme/theme.service.h"
#include "theme/theme.state.h"

#include <memory>
#include <utility>

namespace {

// The state file may open before the window shows: its news waits for it.
void snackbarOnceShown(const QString &message)
{
    if (!gi.isRegistered<NavService>())
        return;
    Navigator *navigator = NavService::g().navigator();
    if (navigator->mounted()) {
        Q_EMIT navigator->snackbarRequested(message);
        return;
    }
    auto link = std::make_shared<QMetaObject::Connection>();
    *link = QObject::connect(navigator, &Navigator::mountedChanged, navigator, [navigator, message, link] {
        if (!navigator->mounted())
            return;
        QObject::disconnect(*link);
        // After the view has finished building, its snackbar included.
        QMetaObject::invokeMethod(
            navigator, [navigator, message] { Q_EMIT navigator->snackbarRequested(message); }, Qt::QueuedConnection);
    });
}

} // namespace

void alertWhenServerUnreachable()
{
    // Once until the server answers again: requests retried in the
    // background must not raise one alert after another.
    auto alerted = std::make_shared<bool>(false);
    // Tied to this run's navigation service: a restart drops the old link.
    QObject::connect(&httpClient(), &HttpClient::serverUnreachable, &NavService::g(), [alerted] {
        // Signed in, each screen says so itself: the practice list opens
        // offline, Browse and the editor say they need a connection, and
        // waiting changes show beside the user menu.
        if (AuthenticatedService::signedIn())
            return;
        if (std::exchange(*alerted, true))
            return;
        // Not awaited: the failed request still returns at once.
        alert(QStringLiteral("Internet Connection"),
              QStringLiteral("Unable to connect to the server. Please check your internet connection."));
    });
    QObject::connect(&httpClient(), &HttpClient::requestSucceeded, &NavService::g(), [alerted] { *alerted = false; });
}

NavService &registerNavService()
{
    return gi.registerSingleton(std::make_unique<NavService>(&Screens::build));
}

AuthenticatedService &registerAuthenticatedService()
{
    auto &service = gi.registerSingleton(std::make_unique<AuthenticatedService>(&initServices));
    service.logoutOnUnauthorized(httpClient());
    return service;
}

QCoro::Task<> initCoreServices()
{
    StorageService::box();
    gi.registerSingleton(std::make_unique<ThemeState>(nullptr));
    ThemeService::init();
    gi.registerSingleton(std::make_unique<AppState>(nullptr));
    gi.registerSingleton(std::make_unique<DayWatcher>());
    registerNavService();
    co_await initDatabase();
    co_await initHttpClient();
    alertWhenServerUnreachable();
    auto &authenticated = registerAuthenticatedService();
    // Outside any screen and any user's services: it plays on across pages.
    auto &listening = gi.registerSingleton(std::make_unique<DueListening>(DueListening::defaultPause));
    gi.registerSingleton(std::make_unique<MprisPlayer>(listening));
    co_await authenticated.init();
    // Not awaited: sign-outs the server has not heard of go out beside the start.
    gi.registerSingleton(std::make_unique<SignOutService>(httpClient())).sendPending();
    if (authenticated.isAuthenticated())
        co_await initServices();
}

QCoro::Task<> initServices()
{
    if (gi.isRegistered<SocketService>())
        co_return;
    gi.registerSingleton(std::make_unique<SocketService>());
    gi.registerSingleton(std::make_unique<TagService>());
    auto &outbox = gi.registerSingleton(std::make_unique<OutboxService>());
    QObject::connect(&outbox, &OutboxService::refused, &outbox, [](const QString &reason) { snackbar(reason); });
    QObject::connect(&outbox, &OutboxService::notice, &outbox, &snackbarOnceShown);
    gi.registerSingleton(std::make_unique<UserSettings>());
    gi.registerSingleton(std::make_unique<PracticeService>());
    // Follows the practice service registered just before it.
    gi.registerSingleton(std::make_unique<BrowseService>());
    gi.registerSingleton(std::make_unique<GradeUndo>());
    co_return;
}

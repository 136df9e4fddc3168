#include "http.user.h"

#include "http.helper.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "app.startup.h"
#include "storage/storage.service.h"

QCoro::Task<> HttpUser::emailAuthLink(QString email)
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    co_await HttpHelper().post(QStringLiteral("user/emailAuthLink"), body, true);
}

QCoro::Task<HttpResult> HttpUser::authenticate(QString email, QString code)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("token"), code}};
    const HttpResult result = co_await HttpHelper().post(QStringLiteral("user/authenticate"), body, true);
    if (result.data) {
        AuthenticatedService::g().setUser(*result.data);
        StorageService::user().detailWrite(*result.data);
        co_await initServices();
        // Not awaited: the root screen stays until the user signs out, and
        // the caller must get its result now.
        if (gi.isRegistered<NavService>())
            NavService::g().toAndRemoveAll();
    }
    co_return result;
}

/*
 * Sends the sign-in, sign-out and account requests. Most go through HttpHelper, which supplies the
 * result. signOut talks to the client directly, with a server and session of its own, and
 * sessionEnded then judges from such a response whether the session is really over.
 */
#include "http.user.h"

#include "http.helper.h"

#include "globals/dev.global.h"
#include "http.client.h"

#include <algorithm>

QCoro::Task<> HttpUser::emailAuthLink(QString email)
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    co_await HttpHelper().post(QStringLiteral("user/emailAuthLink"), body, true);
}

QCoro::Task<HttpResult> HttpUser::authenticate(QString email, QString code)
{
    // The mailed code travels under the name "token".
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("token"), code}};
    co_return co_await HttpHelper().post(QStringLiteral("user/authenticate"), body, true);
}

QCoro::Task<HttpResponse> HttpUser::signOut(QUrl baseUrl, QByteArray session)
{
    RequestOptions options = HttpHelper::_getOptions(false);
    options.quiet = true;
    options.session = std::move(session);
    options.baseUrl = std::move(baseUrl);
    try {
        co_return co_await httpClient().send("POST", QStringLiteral("user/signOut"), std::move(options), "{}");
    } catch (const HttpClientError &error) {
        d(QStringLiteral("sign-out not sent: ") + QString::fromUtf8(error.what()), DebugName::http);
    }
    // Has neither status nor body, which sessionEnded reads as not ended yet.
    co_return HttpResponse{};
}

bool HttpUser::sessionEnded(const HttpResponse &response)
{
    // A transport failure, status 499 without a body, stops here.
    if (!response.body || !response.statusCode)
        return false;
    if (*response.statusCode == 401)
        return true;
    if (*response.statusCode / 100 != 2)
        return false;
    const QStringList cookies = response.headerValues("set-cookie");
    return std::any_of(cookies.cbegin(), cookies.cend(), [](const QString &cookie) {
        // Only the part before the first semicolon counts: "token=; path=/" gives "token=", an
        // emptied cookie, while "token=abc; path=/" gives "token=abc" and does not match.
        return cookie.startsWith(QLatin1String("token")) && cookie.section(QLatin1Char(';'), 0, 0).endsWith(QLatin1Char('='));
    });
}

QCoro::Task<HttpResult> HttpUser::exportAll()
{
    // The true keeps the request quiet; unreachable in the result lets the caller tell the user.
    co_return co_await HttpHelper().get(QStringLiteral("user/export"), true);
}

QCoro::Task<HttpResult> HttpUser::deleteAccount()
{
    co_return co_await HttpHelper().del(QStringLiteral("user/account"), true);
}

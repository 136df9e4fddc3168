#include "http.user.h"

#include "http.helper.h"

QCoro::Task<> HttpUser::emailAuthLink(QString email)
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    co_await HttpHelper().post(QStringLiteral("user/emailAuthLink"), body, true);
}

QCoro::Task<HttpResult> HttpUser::authenticate(QString email, QString code)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("token"), code}};
    co_return co_await HttpHelper().post(QStringLiteral("user/authenticate"), body, true);
}

QCoro::Task<> HttpUser::signOut()
{
    co_await HttpHelper().post(QStringLiteral("user/signOut"), QJsonObject{});
}

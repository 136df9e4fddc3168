#include "http.practice.h"

#include "http.client.h"
#include "http.helper.h"
#include "json.decode.h"

QCoro::Task<std::optional<QList<PracticeWithItemWithTags>>> HttpPractice::load()
{
    const QString path = QStringLiteral("practice/Get");
    const HttpResult result = co_await HttpHelper().get(path);
    if (!result.data)
        co_return std::nullopt;
    co_return readJsonList(path, *result.data, &PracticeWithItemWithTags::fromJson);
}

QCoro::Task<HttpResponse> HttpPractice::send(QString kind, qint64 itemId, QString body)
{
    RequestOptions options = HttpHelper::_getOptions(false);
    QByteArray method = "POST";
    QString path = QStringLiteral("practice/Update");
    if (kind == QLatin1String("create")) {
        path = QStringLiteral("practice/Create");
    } else if (kind == QLatin1String("undo")) {
        path = QStringLiteral("practice/Undo");
    } else if (kind == QLatin1String("delete")) {
        method = "DELETE";
        path = QStringLiteral("practice/Delete/") + QString::number(itemId);
    }
    HttpResponse response = co_await httpClient().send(method, path, std::move(options), body.toUtf8());
    if (response.statusCode == 401)
        co_await HttpHelper::_handleResponse(response);
    co_return response;
}

QCoro::Task<> HttpPractice::create(qint64 itemId)
{
    co_await HttpHelper().post(QStringLiteral("practice/Create"), QString::number(itemId));
}

QCoro::Task<> HttpPractice::update(Practice practice)
{
    co_await HttpHelper().post(QStringLiteral("practice/Update"), practice.toJson());
}

QCoro::Task<> HttpPractice::del(qint64 itemId)
{
    co_await HttpHelper().del(QStringLiteral("practice") + QStringLiteral("/Delete/") + QString::number(itemId));
}

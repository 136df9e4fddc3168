/*
 * Turns waiting changes into server requests and reads the practice list back. A change goes
 * through routeOf, which picks method, path and body by its kind, and then straight to the client
 * in send, so the caller gets the whole response and can judge its status. load, create and del go
 * through HttpHelper instead.
 */
#include "http.practice.h"

#include "http.client.h"
#include "http.helper.h"
#include "json.decode.h"

#include <QJsonDocument>
#include <QJsonObject>

QCoro::Task<std::optional<QList<PracticeWithItemWithTags>>> HttpPractice::load()
{
    const QString path = QStringLiteral("practice/Get");
    const HttpResult result = co_await HttpHelper().get(path);
    if (!result.data)
        co_return std::nullopt;
    co_return readJsonList(path, *result.data, &PracticeWithItemWithTags::fromJson);
}

namespace {

struct Route
{
    QByteArray method;
    QString path;
    QByteArray body;
};

// Text that does not parse, or is not a JSON object, gives an empty object and no error.
QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QByteArray compact(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

Route routeOf(const OutboxEntry &entry)
{
    switch (entry.kind) {
    case ChangeKind::add:
        return {"POST", QStringLiteral("practice/Create"), QByteArray::number(entry.itemId)};
    case ChangeKind::grade: {
        // The item column is the truth: a copy may have taken the item's place.
        QJsonObject event = objectOf(entry.body);
        // insert replaces a member that is already there: {"grade":4,"itemId":7} in an entry whose
        // itemId is now 42 goes out as {"grade":4,"itemId":42}.
        event.insert(QStringLiteral("itemId"), entry.itemId);
        return {"POST", QStringLiteral("practice/Grade"), compact(event)};
    }
    case ChangeKind::undo: {
        // With an id all other members are dropped, so {"id":5,"itemId":9} is sent as {"id":5};
        // without one the members stay as they are.
        QJsonObject undo = objectOf(entry.body);
        // One kept by an older version names the grade by its schedule.
        if (undo.contains(QStringLiteral("id")))
            undo = QJsonObject{{QStringLiteral("id"), undo.value(QStringLiteral("id"))}};
        return {"POST", QStringLiteral("practice/Undo"), compact(undo)};
    }
    case ChangeKind::remove:
        return {"DELETE", QStringLiteral("practice/Delete/") + QString::number(entry.itemId), {}};
    case ChangeKind::settings:
        return {"PUT", QStringLiteral("user/settings"), entry.body.toUtf8()};
    }
    // The switch has no default, so the compiler can warn of a kind without a route; reaching this
    // line is undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace

QCoro::Task<HttpResponse> HttpPractice::send(OutboxEntry entry)
{
    Route route = routeOf(entry);
    HttpResponse response = co_await httpClient().send(route.method, route.path, HttpHelper::_getOptions(false),
                                                       std::move(route.body));
    // Only 401 gets the shared handling; other statuses, refusals included, are left to the
    // caller.
    if (response.statusCode == 401)
        co_await HttpHelper::_handleResponse(response);
    co_return response;
}

QCoro::Task<> HttpPractice::create(qint64 itemId)
{
    // The body is the bare id as text, the same that routeOf builds for ChangeKind::add.
    co_await HttpHelper().post(QStringLiteral("practice/Create"), QString::number(itemId));
}

QCoro::Task<> HttpPractice::del(qint64 itemId)
{
    co_await HttpHelper().del(QStringLiteral("practice") + QStringLiteral("/Delete/") + QString::number(itemId));
}

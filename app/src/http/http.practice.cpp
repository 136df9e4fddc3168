#include "http.practice.h"

#include "http.helper.h"
#include "json.decode.h"

QCoro::Task<QList<PracticeWithItemWithTags>> HttpPractice::get()
{
    const QString path = QStringLiteral("practice/Get");
    const HttpResult result = co_await HttpHelper().get(path);
    if (!result.data)
        co_return QList<PracticeWithItemWithTags>();
    co_return readJsonList(path, *result.data, &PracticeWithItemWithTags::fromJson);
}

QCoro::Task<> HttpPractice::create(qint64 itemId)
{
    co_await HttpHelper().post(QStringLiteral("practice/Create"), QString::number(itemId));
}

QCoro::Task<> HttpPractice::update(Practice practice)
{
    co_await HttpHelper().post(QStringLiteral("practice/Update"), practice.toJson());
}

QCoro::Task<> HttpPractice::undo(Practice graded)
{
    co_await HttpHelper().post(QStringLiteral("practice/Undo"), graded.toJson());
}

QCoro::Task<> HttpPractice::del(qint64 itemId)
{
    co_await HttpHelper().del(QStringLiteral("practice") + QStringLiteral("/Delete/") + QString::number(itemId));
}

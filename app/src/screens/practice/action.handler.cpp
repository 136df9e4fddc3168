#include "action.handler.h"

#include "practice.items.model.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QPointer>
#include <QVariantMap>

namespace {
// Outside the coroutine: GCC 12 miscompiles these literals inside one.
QCoro::Task<QVariant> toEditor(qint64 id)
{
    return NavService::g().to(QStringLiteral("/itemEdit"),
                              QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("tag"), QVariant()}});
}
} // namespace

QCoro::Task<> ActionHandler::handle(RowAction action, ItemWithTags itemWithTags, PracticeItemsModel &list)
{
    const qint64 id = itemWithTags.item.id();
    if (action == RowAction::edit) {
        co_await toEditor(id);
        co_return;
    }
    QPointer<PracticeItemsModel> alive = &list;
    // By id: other rows may have gone while this one waited.
    co_await PracticeService::g().remove(id);
    if (alive)
        alive->removeItem(id);
}

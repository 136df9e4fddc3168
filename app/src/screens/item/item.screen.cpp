#include "item.screen.h"

#include "db/database.h"
#include "db/items.dao.h"
#include "globals/dev.global.h"
#include "helpers/frame.scheduler.h"
#include "item.tags.widget.h"
#include "screens/dialogs/dialogs.h"
#include "screens/practice/practice.items.model.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

namespace {
const QString practiceRoute = QStringLiteral("/practiceScreen");
} // namespace

ItemScreen::ItemScreen(ItemWithTags itemWithTags)
    : Screen(QStringLiteral("item/ItemScreenView.qml"))
    , m_itemWithTags(std::move(itemWithTags))
{
    _checkIfItemInDatabase();
}

QString ItemScreen::title() const
{
    return PracticeItemsModel::displayTitle(m_itemWithTags);
}

QVariantList ItemScreen::tags() const
{
    return ItemTagsWidget::toVariantList(m_itemWithTags.tags);
}

QCoro::Task<> ItemScreen::_checkIfItemInDatabase()
{
    const auto alive = guard();
    std::optional<Item> stored;
    try {
        stored = co_await db().itemsDao().get(m_itemWithTags.item.id());
    } catch (const std::exception &error) {
        d(QStringLiteral("item lookup failed: ") + QString::fromUtf8(error.what()));
    }
    if (!alive || !stored)
        co_return;
    // The screen's first frame first, so the mode choice opens above it.
    afterNextFrame([this, alive] {
        if (alive)
            NavService::g().to(practiceRoute, QVariant::fromValue(m_itemWithTags));
    });
}

QCoro::Task<> ItemScreen::_addToPractice()
{
    // A copy: the work runs on after this screen may have gone. Not a
    // coroutine, so no lambda temporary lives across an await.
    return spinner([itemWithTags = m_itemWithTags]() -> QCoro::Task<> {
        // Back from its mode choice, an item already on the list is not added twice.
        if (!PracticeService::g().contains(itemWithTags.item.id()))
            co_await PracticeService::g().add(itemWithTags, true);
        const QVariant argument = QVariant::fromValue(itemWithTags);
        co_await NavService::g().to(practiceRoute, argument);
    });
}

void ItemScreen::considerOthers()
{
    if (!m_itemWithTags.tags.isEmpty())
        NavService::g().toBrowseTag(m_itemWithTags.tags.first());
}

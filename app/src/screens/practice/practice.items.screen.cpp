#include "practice.items.screen.h"

#include "action.handler.h"
#include "globals/dev.global.h"
#include "screens/dialogs/dialogs.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QLocale>

PracticeItemsScreen::PracticeItemsScreen()
    : Screen(QStringLiteral("practice/PracticeItemsScreenView.qml"))
{
    m_items.setLoading(true);
    if (gi.isRegistered<PracticeService>()) {
        connect(&PracticeService::g(), &PracticeService::changed, this, &PracticeItemsScreen::reload);
        connect(&PracticeService::g(), &PracticeService::loadStateChanged, this,
                &PracticeItemsScreen::loadProblemChanged);
        reload();
    }
}

QCoro::Task<> PracticeItemsScreen::reload()
{
    const auto alive = guard();
    m_items.setLoading(true);
    QList<ItemWithTags> items;
    try {
        const auto entries = co_await PracticeService::g().getAll();
        for (const auto &entry : entries)
            items.append(entry.itemWithTags);
    } catch (const std::exception &error) {
        d(QStringLiteral("practice list failed: ") + QString::fromUtf8(error.what()));
    }
    if (!alive)
        co_return;
    m_items.setItems(std::move(items));
    m_items.setLoading(false);
}

QString PracticeItemsScreen::loadProblem() const
{
    if (!gi.isRegistered<PracticeService>() || !PracticeService::g().loadFailed())
        return {};
    if (const auto since = PracticeService::g().offlineSince())
        return tr("Offline — your list as of %1").arg(QLocale().toString(*since, QLocale::ShortFormat));
    return tr("Couldn't load your list");
}

void PracticeItemsScreen::retryLoad()
{
    if (gi.isRegistered<PracticeService>())
        PracticeService::g().reload();
}

void PracticeItemsScreen::open(int row)
{
    if (row < 0 || row >= m_items.count())
        return;
    NavService::g().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(m_items.items().at(row)));
}

void PracticeItemsScreen::removeFromPractice(int row)
{
    runAction(int(RowAction::remove), row);
}

void PracticeItemsScreen::editPracticeItem(int row)
{
    runAction(int(RowAction::edit), row);
}

QCoro::Task<> PracticeItemsScreen::runAction(int action, int row)
{
    if (row < 0 || row >= m_items.count())
        co_return;
    try {
        co_await ActionHandler::handle(RowAction(action), m_items.items().at(row), m_items);
    } catch (const std::exception &error) {
        snackbar(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
    }
}

/*
 * Offers the modes for one item and opens the chosen one as a screen of its own, then waits for
 * its result. Outside a review the result is ignored and the choice stays open for another mode.
 * Within a review, a mode that closes with true also closes this screen, which lets the review
 * move on.
 */
#include "practice.screen.h"

#include "listen.screen.h"
#include "look.screen.h"
#include "practice.items.model.h"
#include "practice.mode.h"
#include "rearrange.screen.h"
#include "record.screen.h"
#include "screens/dialogs/dialogs.h"
#include "services/nav.service.h"
#include "speak.screen.h"
#include "type.screen.h"

#include <QVariantMap>

PracticeScreen::PracticeScreen(ItemWithTags itemWithTags)
    : Screen(QStringLiteral("practice/PracticeScreenView.qml"))
    , m_itemWithTags(std::move(itemWithTags))
{
}

PracticeScreen::PracticeScreen(ItemWithTags itemWithTags, ReviewStep review)
    : PracticeScreen(std::move(itemWithTags))
{
    // Assigned in the body because a delegating constructor cannot initialise members itself.
    m_review = std::move(review);
}

QString PracticeScreen::title() const
{
    return PracticeItemsModel::displayTitle(m_itemWithTags);
}

QVariantList PracticeScreen::modes() const
{
    QVariantList list;
    for (const PracticeModeDetail &detail : practiceModes()) {
        // The list keeps the order of practiceModes(), so a row's position is the number
        // _onModeSelected() casts back to a mode.
        list.append(QVariantMap{{QStringLiteral("label"), detail.label},
                                {QStringLiteral("grade"), detail.grade},
                                {QStringLiteral("icon"), detail.icon}});
    }
    return list;
}

void PracticeScreen::_onModeSelected(int mode)
{
    std::unique_ptr<Screen> screen;
    switch (PracticeMode(mode)) {
    case PracticeMode::lookOver:
        // Each mode screen gets its own copy of the item, so this screen can open another mode
        // afterwards.
        screen = std::make_unique<LookScreen>(m_itemWithTags);
        break;
    case PracticeMode::record:
        screen = std::make_unique<RecordScreen>(m_itemWithTags);
        break;
    case PracticeMode::listen:
        screen = std::make_unique<ListenScreen>(m_itemWithTags);
        break;
    case PracticeMode::rearrange:
        screen = std::make_unique<RearrangeScreen>(m_itemWithTags);
        break;
    case PracticeMode::speak:
        screen = std::make_unique<SpeakScreen>(m_itemWithTags);
        break;
    case PracticeMode::type:
        screen = std::make_unique<TypeScreen>(m_itemWithTags);
        break;
    default:
        snackbar(detailOf(PracticeMode(mode)).label + QStringLiteral(" is not available yet"));
        return;
    }
    openMode(std::move(screen));
}

QCoro::Task<> PracticeScreen::openMode(std::unique_ptr<Screen> screen)
{
    const auto alive = guard();
    const QVariant result = co_await NavService::g().toScreen(std::move(screen));
    // `alive` is tested first, as this screen may have been destroyed while the mode was open.
    // Leaving a mode uncompleted gives no value, which toBool() reads as false, so the user
    // returns to the choice and can pick again.
    if (alive && m_review && result.toBool())
        finish(graded);
}

void PracticeScreen::endReview()
{
    // Finishes without a value, unlike the graded finish above, so the two ways out can be told
    // apart.
    finish();
}

void PracticeScreen::goBack()
{
    NavService &nav = NavService::g();
    // With another practice screen directly below, a single step back would land on a mode choice
    // again.
    if (nav.previousRoute() == QStringLiteral("/practiceScreen"))
        nav.backUntil();
    else
        nav.back();
}

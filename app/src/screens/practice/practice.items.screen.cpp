/*
 * Loads the practice entries from the service, sorts them by schedule and feeds the result to the
 * list model, the summary and the review queue. Every change of entries, grades, calendar day or
 * clock ends in arrange(), the one place where these are rebuilt together. The queue it leaves
 * behind is what both the review and the listening session start from. While a load is running the
 * other triggers hold back, since the end of the load arranges the list and picks up a waiting
 * review request.
 */
#include "practice.items.screen.h"

#include "action.handler.h"
#include "globals/dev.global.h"
#include "review.session.h"
#include "screens/dialogs/dialogs.h"
#include "services/app.state.h"
#include "services/day.watcher.h"
#include "services/due.listening.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QLocale>

PracticeItemsScreen::PracticeItemsScreen()
    : Screen(QStringLiteral("practice/PracticeItemsScreenView.qml"))
{
    // Set before the signals are connected, so the handlers that check it wait for the first load.
    m_items.setLoading(true);
    if (gi.isRegistered<PracticeService>()) {
        connect(&PracticeService::g(), &PracticeService::changed, this, &PracticeItemsScreen::reload);
        connect(&PracticeService::g(), &PracticeService::loadStateChanged, this,
                &PracticeItemsScreen::loadProblemChanged);
        connect(&PracticeService::g(), &PracticeService::scheduleChanged, this, &PracticeItemsScreen::rearrange);
        reload();
    }
    if (gi.isRegistered<AppState>())
        connect(&AppState::g(), &AppState::reviewRequested, this, &PracticeItemsScreen::startRequestedReview);
    // "Due today" is today's: past midnight the chips, the order and the
    // review count move on with the calendar.
    if (gi.isRegistered<DayWatcher>()) {
        connect(&DayWatcher::g(), &DayWatcher::dayChanged, this, [this] {
            // A load under way needs no help: it arranges with the clock as read when it ends.
            if (!m_items.loading())
                arrange(m_entries);
        });
    }
}

PracticeItemsScreen::~PracticeItemsScreen() = default;

void PracticeItemsScreen::arrange(const QList<PracticeWithItemWithTags> &entries)
{
    m_entries = entries;
    // The clock is read anew on each call, so the same entries can land in another order after
    // midnight.
    m_rows = DueRows::arrange(entries, m_clock());
    m_reviewQueue = m_rows.reviewQueue();
    QList<ItemWithTags> items;
    items.reserve(m_rows.entries.size());
    for (const auto &entry : m_rows.entries)
        items.append(entry.itemWithTags);
    m_items.setItems(std::move(items), m_rows.schedule);
    Q_EMIT scheduleChanged();
}

// A grade or its undo changed one schedule: the cards move at once, from the
// entries the service holds, without waiting for a reload.
void PracticeItemsScreen::rearrange()
{
    if (m_items.loading())
        return; // the load under way brings the new schedule
    QList<PracticeWithItemWithTags> entries = m_entries; // ties stay in the service's order
    for (auto &entry : entries) {
        // Just the schedule part is replaced. An entry the service no longer finds keeps the one
        // it had.
        if (const auto current = PracticeService::g().getItem(entry.itemWithTags.item.id()))
            entry.practice = current->practice;
    }
    arrange(entries);
}

void PracticeItemsScreen::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // The goal gets the same clock, so that its day and the list's day cannot differ.
    m_goal.setClock(m_clock);
    if (!m_items.loading())
        arrange(m_entries);
}

void PracticeItemsScreen::startReview()
{
    // One review at a time; a session that has ended is replaced by the next line.
    if (m_reviewQueue.isEmpty() || (m_review && m_review->running()))
        return;
    m_review = std::make_unique<ReviewSession>(m_reviewQueue, m_clock);
    // Connected before run(), so that an arrangement sent right at the start is not missed.
    connect(m_review.get(), &ReviewSession::arranged, this, &PracticeItemsScreen::arrange);
    m_review->run();
}

void PracticeItemsScreen::startListening()
{
    if (m_reviewQueue.isEmpty() || !gi.isRegistered<DueListening>())
        return;
    QList<ListeningTrack> tracks;
    tracks.reserve(m_reviewQueue.size());
    for (const PracticeWithItemWithTags &entry : std::as_const(m_reviewQueue)) {
        const ItemWithTags &item = entry.itemWithTags;
        QStringList tags;
        for (const Tag &tag : item.tags)
            tags.append(tag.title());
        tracks.append({item.item.id(), PracticeItemsModel::displayTitle(item), item.content(), tags});
    }
    DueListening::g().start(std::move(tracks));
}

void PracticeItemsScreen::startRequestedReview()
{
    // The request is taken last in this chain: while the list is loading the call returns before
    // reaching it, and the request stays for the call at the end of reload().
    if (m_items.loading() || !gi.isRegistered<AppState>() || !AppState::g().takeReviewRequest())
        return;
    d(QStringLiteral("review asked for: %1 due or new").arg(m_reviewQueue.size()));
    startReview();
}

void PracticeItemsScreen::onClose()
{
    if (m_review)
        m_review->stop();
}

QCoro::Task<> PracticeItemsScreen::reload()
{
    // The screen may be destroyed while the load is awaited. The guard lives in the coroutine, so
    // it can be asked afterwards without touching a member.
    const auto alive = guard();
    m_items.setLoading(true);
    QList<PracticeWithItemWithTags> entries;
    try {
        entries = co_await PracticeService::g().getAll();
    } catch (const std::exception &error) {
        // A failure leaves `entries` empty, so the steps below still run, show an empty list and
        // end the loading state.
        d(QStringLiteral("practice list failed: ") + QString::fromUtf8(error.what()));
    }
    if (!alive)
        co_return;
    // The order matters: the queue must be filled and loading switched off before
    // startRequestedReview(), which returns early while loading is on.
    arrange(entries);
    m_items.setLoading(false);
    startRequestedReview();
}

QString PracticeItemsScreen::loadProblem() const
{
    if (!gi.isRegistered<PracticeService>() || !PracticeService::g().loadFailed())
        return {};
    // A failed load with a known offline time still has a list to show, so the message gives its
    // age; without one there is just the failure to report.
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
    // The row comes from the view, so it is checked against the current count before at(), which
    // requires a valid index.
    if (row < 0 || row >= m_items.count())
        co_return;
    try {
        co_await ActionHandler::handle(RowAction(action), m_items.items().at(row), m_items);
    } catch (const std::exception &error) {
        snackbar(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
    }
}

/*
 * Counts today's practised items against the daily goal from two layers: m_served, the server's
 * journal rows plus delivered changes, and the changes still in the outbox. load() refreshes the
 * first layer, layWaiting() puts the second on a copy of it, and recount() derives the days and
 * the news and emits changed(). Settings and day changes need only recount(), while grades and
 * undos go through layWaiting(). tell() shows the news and records the day.
 */
#include "goal.progress.h"

#include "globals/dev.global.h"
#include "screens/dialogs/dialogs.h"
#include "services/day.watcher.h"
#include "services/outbox.service.h"
#include "services/practice.journal.h"
#include "services/practice.service.h"
#include "services/user.preferences.h"
#include "services/user.settings.h"

#include <QPointer>

GoalProgress::GoalProgress(QObject *parent)
    : QObject(parent)
{
    if (gi.isRegistered<UserSettings>())
        connect(&UserSettings::g(), &UserSettings::changed, this, &GoalProgress::recount);
    if (gi.isRegistered<DayWatcher>())
        connect(&DayWatcher::g(), &DayWatcher::dayChanged, this, &GoalProgress::recount);
    if (gi.isRegistered<PracticeService>()) {
        // A grade or its undo changes today's count: it waits in the outbox,
        // laid over the journal read at the start.
        connect(&PracticeService::g(), &PracticeService::scheduleChanged, this, &GoalProgress::layWaiting);
        connect(&PracticeService::g(), &PracticeService::changed, this, &GoalProgress::layWaiting);
        // One the server took has left the outbox: it joins the journal here,
        // instead of the whole journal being asked for again.
        if (gi.isRegistered<OutboxService>()) {
            connect(&OutboxService::g(), &OutboxService::delivered, this, [this](const OutboxEntry &entry) {
                if (entry.kind != ChangeKind::grade && entry.kind != ChangeKind::undo)
                    return;
                // The delivered change goes into m_served before layWaiting() rebuilds the total,
                // as it is no longer among the pending ones.
                PracticeJournal::applyWaiting(m_served, {entry});
                layWaiting();
            });
        }
        load();
    }
}

int GoalProgress::goal() const
{
    return gi.isRegistered<UserSettings>() ? UserSettings::g().dailyGoal() : UserSettings::defaultDailyGoal;
}

QString GoalProgress::text() const
{
    return tr("%1 of %2 today").arg(done()).arg(goal());
}

int GoalProgress::streak() const
{
    return m_days.streaks(goal(), m_clock().today()).current;
}

void GoalProgress::setClock(Clock clock)
{
    m_clock = std::move(clock);
    recount();
}

QCoro::Task<> GoalProgress::load()
{
    if (m_loading) {
        // The running load checks this flag after its answer and reads again, so two reads do not
        // overlap and several calls meanwhile cost one more read.
        m_again = true;
        co_return;
    }
    const QPointer<GoalProgress> alive(this);
    m_loading = true;
    do {
        m_again = false;
        try {
            PracticeJournal journal = co_await PracticeJournal::served();
            if (!alive)
                co_return;
            // A failed read skips this, so the earlier rows stay and the waiting changes are still
            // laid over them.
            m_served = std::move(journal.rows);
        } catch (const std::exception &error) {
            d(QStringLiteral("the daily goal keeps its last count: ") + QString::fromUtf8(error.what()));
            if (!alive)
                co_return;
        }
    } while (m_again);
    m_loading = false;
    co_await layWaiting();
}

QCoro::Task<> GoalProgress::layWaiting()
{
    QList<OutboxEntry> waiting;
    if (gi.isRegistered<OutboxService>() && OutboxService::g().heldState()) {
        const QPointer<GoalProgress> alive(this);
        try {
            waiting = co_await OutboxService::g().pending();
        } catch (const std::exception &error) {
            d(QStringLiteral("the daily goal counts without the waiting grades: ") + QString::fromUtf8(error.what()));
        }
        if (!alive)
            co_return;
    }
    PracticeJournal journal;
    journal.rows = m_served; // as it stands now, a delivery included
    PracticeJournal::applyWaiting(journal.rows, waiting);
    m_journal = journal.changes();
    recount();
}

void GoalProgress::recount()
{
    m_days = GoalDays::of(m_journal, m_clock().zone);
    const QDate today = m_clock().today();
    // At 10 of 10 the news is set, unless today is already remembered as told; an undo back to 9
    // clears it again.
    m_news = done() >= goal() && UserPreferences::goalToldOn() != today
        ? tr("Goal reached — %1-day streak").arg(streak())
        : QString();
    Q_EMIT changed();
}

void GoalProgress::tell()
{
    if (m_news.isEmpty())
        return;
    snackbar(m_news);
    // With the day stored, the next recount() finds today's date and leaves the news empty.
    UserPreferences::setGoalToldOn(m_clock().today());
    m_news.clear();
    Q_EMIT changed();
}

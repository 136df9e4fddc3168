/*
 * Turns practice entries into the rows of the list. The states are computed once for all entries
 * in input order; then entries, states and card texts are appended together in the order
 * Due::order gives, so one index fits all three lists. reviewQueue() relies on that match when it
 * picks entries by their state.
 */
#include "due.rows.h"

#include "practice.mode.h"
#include "schedule.step.h"
#include "services/user.settings.h"

#include <cmath>

namespace {

QString kindName(DueState::Kind kind)
{
    switch (kind) {
    case DueState::Kind::overdue:
        return QStringLiteral("overdue");
    case DueState::Kind::dueToday:
        return QStringLiteral("dueToday");
    case DueState::Kind::fresh:
        return QStringLiteral("new");
    case DueState::Kind::later:
        return QStringLiteral("later");
    }
    return {};
}

} // namespace

DueRows DueRows::arrange(const QList<PracticeWithItemWithTags> &entries, const ScheduleClock &clock)
{
    QList<Practice> practices;
    practices.reserve(entries.size());
    for (const auto &entry : entries)
        practices.append(entry.practice);
    const QList<DueState> states = Due::statesOf(practices, clock);

    DueRows rows;
    rows.summary = Due::summary(states);
    rows.entries.reserve(entries.size());
    rows.states.reserve(entries.size());
    rows.schedule.reserve(entries.size());
    const bool adaptive = UserSettings::current().kind == ScheduleChoice::Kind::adaptive;
    const qint64 now = clock.now.toMSecsSinceEpoch();
    // An index into the input, so it also finds the matching state; the output position is simply
    // the order of appending.
    for (int row : Due::order(states)) {
        const PracticeWithItemWithTags &entry = entries.at(row);
        const DueState &state = states.at(row);
        PracticeRowSchedule schedule{Due::chipText(state), kindName(state.kind), {}, {}, {}};
        // Recall is worked out only under the adaptive schedule, and the line stays empty when
        // there is no value. A recall of 0.874 shows as 87 %.
        if (const auto recall = adaptive ? expectedRecall(entry.practice.schedule(), now) : std::nullopt)
            schedule.recallNow = QStringLiteral("Recall now \u2248 %1 %").arg(std::lround(*recall * 100));
        // A negative index means no last mode, which leaves icon and label empty.
        if (const int mode = Due::lastModeIndex(entry.practice); mode >= 0) {
            const PracticeModeDetail &detail = detailOf(PracticeMode(mode));
            schedule.lastModeIcon = detail.icon;
            schedule.lastModeLabel = detail.label;
        }
        rows.entries.append(entry);
        rows.states.append(state);
        rows.schedule.append(std::move(schedule));
    }
    return rows;
}

QList<PracticeWithItemWithTags> DueRows::reviewQueue() const
{
    QList<PracticeWithItemWithTags> queue;
    for (qsizetype row = 0; row < entries.size(); ++row) {
        if (states.at(row).kind != DueState::Kind::later)
            queue.append(entries.at(row));
    }
    return queue;
}

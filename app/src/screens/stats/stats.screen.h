#pragma once

#include "navigation/screen.h"
#include "services/goal.days.h"
#include "services/practice.stats.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantList>
#include <functional>
#include <optional>

// The Stats tab: a year of practice days, the streaks, the last 30 days by
// mode, the items by stage and the due forecast, from the server's journal
// and the current schedules. A journal that did not (fully) load shows what
// came with "Try again", never as a year without practice.
class StatsScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tab of the root screen")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // complete, kept (the copy from the last whole load), partial (some
    // pages came) or missing (none did)
    Q_PROPERTY(QString history READ history NOTIFY changed)
    // What the user is told when the history is not complete; else empty.
    Q_PROPERTY(QString historyProblem READ historyProblem NOTIFY changed)
    Q_PROPERTY(QVariantList yearCounts READ yearCounts NOTIFY changed)
    Q_PROPERTY(int yearMax READ yearMax NOTIFY changed)
    // The weeks of the year grid where a month begins, as {week, label ("Mar")}.
    Q_PROPERTY(QVariantList yearMonths READ yearMonths NOTIFY changed)
    Q_PROPERTY(int currentStreak READ currentStreak NOTIFY changed)
    Q_PROPERTY(int longestStreak READ longestStreak NOTIFY changed)
    // Days in a row with the daily goal reached, by the goal in force now.
    Q_PROPERTY(int goalStreak READ goalStreak NOTIFY changed)
    Q_PROPERTY(int longestGoalStreak READ longestGoalStreak NOTIFY changed)
    Q_PROPERTY(int dailyGoal READ dailyGoal NOTIFY changed)
    Q_PROPERTY(QVariantList month READ month NOTIFY changed)
    Q_PROPERTY(int monthMax READ monthMax NOTIFY changed)
    Q_PROPERTY(QVariantList modes READ modes CONSTANT)
    // Each of the last 30 days: the percent of words from memory, -1 for none.
    Q_PROPERTY(QVariantList monthRecall READ monthRecall NOTIFY changed)
    Q_PROPERTY(QString recallSummary READ recallSummary NOTIFY changed)
    // Each of the next 30 days: [classic, adaptive] reviews due.
    Q_PROPERTY(QVariantList loads READ loads NOTIFY changed)
    Q_PROPERTY(int loadMax READ loadMax NOTIFY changed)
    Q_PROPERTY(QString loadSummary READ loadSummary NOTIFY changed)
    Q_PROPERTY(QVariantList stages READ stages NOTIFY changed)
    Q_PROPERTY(QVariantList forecast READ forecast NOTIFY changed)
    Q_PROPERTY(int forecastMax READ forecastMax NOTIFY changed)
    Q_PROPERTY(QString yearSummary READ yearSummary NOTIFY changed)
    Q_PROPERTY(QString streakSummary READ streakSummary NOTIFY changed)
    Q_PROPERTY(QString monthSummary READ monthSummary NOTIFY changed)
    Q_PROPERTY(QString stageSummary READ stageSummary NOTIFY changed)
    Q_PROPERTY(QString forecastSummary READ forecastSummary NOTIFY changed)

public:
    using Clock = std::function<ScheduleClock()>;

    StatsScreen();

    bool loading() const { return m_loading; }
    QString history() const { return m_history; }
    QString historyProblem() const;
    QVariantList yearCounts() const;
    int yearMax() const;
    QVariantList yearMonths() const;
    int currentStreak() const { return m_stats.currentStreak; }
    int longestStreak() const { return m_stats.longestStreak; }
    int goalStreak() const { return goalStreaks().current; }
    int longestGoalStreak() const { return goalStreaks().longest; }
    int dailyGoal() const;
    // Each day as {label ("10 Mar"), axis ("M\n10 Mar" on a Monday, else
    // the weekday's letter), counts (one per mode), total}.
    QVariantList month() const;
    int monthMax() const;
    // Each mode as {label, icon}, in mode order.
    QVariantList modes() const;
    QVariantList monthRecall() const;
    QString recallSummary() const;
    // "Tue 10 Mar: 94 % of words from memory" for a day of the month.
    Q_INVOKABLE QString recallLabel(int index) const;
    QVariantList loads() const;
    int loadMax() const;
    QString loadSummary() const;
    // "Tue 12 Mar: 4 reviews classic, 2 adaptive" for a day of the load.
    Q_INVOKABLE QString loadLabel(int index) const;
    // {label, count} for new, learning and mature.
    QVariantList stages() const;
    // Each of the next 14 days as {label ("Today", "Tue 12"), count}.
    QVariantList forecast() const;
    int forecastMax() const;
    QString yearSummary() const;
    QString streakSummary() const;
    QString monthSummary() const;
    QString stageSummary() const;
    QString forecastSummary() const;

    // "Sun 10 Mar 2024: 3 practices" for a day of the year's grid.
    Q_INVOKABLE QString dayLabel(int index) const;
    // "10 Mar: 5 practices (Look Over 2, Listen 3)" for a day of the month.
    Q_INVOKABLE QString monthLabel(int index) const;
    // "Tue 12: 3 due" for a day of the forecast.
    Q_INVOKABLE QString forecastLabel(int index) const;
    Q_INVOKABLE void retry() { load(); }

    // Tests fix "now" and the time zone; call before load().
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    DayStreaks goalStreaks() const;

    Clock m_clock = &ScheduleClock::system;
    PracticeStats m_stats;
    GoalDays m_goalDays;
    bool m_loading = false;
    QString m_history = QStringLiteral("missing");
    std::optional<QDateTime> m_keptAt;
};

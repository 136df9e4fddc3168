#pragma once

#include "http/http.history.h"
#include "services/goal.days.h"
#include "services/schedule.clock.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The Practice tab's progress toward the daily goal: the items practised
// today (the journal with the grades still waiting) against the goal in the
// user's settings. It follows grades, undos, local midnight and a goal
// changed mid-day. Reaching the goal is told once a local day on this
// computer, when the tab is in view.
class GoalProgress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the Practice tab")
    Q_PROPERTY(int done READ done NOTIFY changed)
    Q_PROPERTY(int goal READ goal NOTIFY changed)
    // "7 of 10 today"
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // "Goal reached — 12-day streak" while it waits to be told; else empty.
    Q_PROPERTY(QString news READ news NOTIFY changed)

public:
    using Clock = std::function<ScheduleClock()>;

    explicit GoalProgress(QObject *parent = nullptr);

    int done() const { return m_days.on(m_clock().today()); }
    int goal() const;
    QString text() const;
    QString news() const { return m_news; }
    // Days in a row, up to today, with the goal reached.
    int streak() const;

    // Shows the news in the snack bar and remembers the day it was told.
    Q_INVOKABLE void tell();

    void setClock(Clock clock);
    // Reads the server's journal again; a call while one runs reads once more after it.
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    // The served journal with the grades waiting in the outbox on top.
    QCoro::Task<> layWaiting();
    void recount();

    Clock m_clock = &ScheduleClock::system;
    QList<JournalRow> m_served; // the server's journal, and what it took since
    QList<PracticeChange> m_journal;
    // Counted anew from the journal in the clock's zone.
    GoalDays m_days;
    QString m_news;
    bool m_loading = false;
    bool m_again = false;
};

#pragma once

#include "http/practice.with.item.with.tags.h"
#include "services/schedule.clock.h"

#include <QCoroTask>
#include <QObject>
#include <functional>

// A review: the mode choice of each item due or new, one after the other,
// with the suggested mode marked; it ends when the queue is done or the user
// ends it (or leaves a mode choice without practising), on a summary. When
// more is due, the summary offers to go on with it.
class ReviewSession : public QObject
{
    Q_OBJECT

public:
    ReviewSession(QList<PracticeWithItemWithTags> queue, std::function<ScheduleClock()> clock);

    bool running() const { return m_running; }
    int practised() const { return m_practised; }
    // "7 practised · next due tomorrow", once the review has ended.
    const QString &summary() const { return m_summary; }

    QCoro::Task<> run();
    // The practice list has gone: what is open stays, nothing follows it.
    void stop() { m_stopped = true; }

    // "Next: <title> · 4 left" for the item at `index`; "Last item" at the end.
    static QString nextLine(const QList<PracticeWithItemWithTags> &queue, qsizetype index);
    // "next due tomorrow" from the schedules after the review.
    static QString nextDue(const QList<PracticeWithItemWithTags> &entries, const ScheduleClock &clock);

Q_SIGNALS:
    // The list as the review left it, fetched for its summary.
    void arranged(const QList<PracticeWithItemWithTags> &entries);
    void finished();

private:
    // The mode choice of each queued item in turn, until the user ends it.
    QCoro::Task<> goThrough();

    QList<PracticeWithItemWithTags> m_queue;
    std::function<ScheduleClock()> m_clock;
    bool m_running = false;
    bool m_stopped = false;
    int m_practised = 0;
    QString m_summary;
};

#pragma once

#include "due.rows.h"
#include "goal.progress.h"
#include "navigation/screen.h"
#include "practice.items.model.h"

#include <QCoroTask>
#include <functional>

class ReviewSession;

// The Practice tab: the user's practice list in the order of the schedule,
// rebuilt from the practice service whenever it changes, and the review of
// what is due.
class PracticeItemsScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tab of the root screen")
    Q_PROPERTY(PracticeItemsModel *items READ items CONSTANT)
    // Empty when the list loaded; else what the user sees instead.
    Q_PROPERTY(QString loadProblem READ loadProblem NOTIFY loadProblemChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY scheduleChanged)
    Q_PROPERTY(int reviewCount READ reviewCount NOTIFY scheduleChanged)
    Q_PROPERTY(GoalProgress *goal READ goal CONSTANT)
    Q_PROPERTY(int listenCount READ listenCount NOTIFY scheduleChanged)

public:
    using Clock = std::function<ScheduleClock()>;

    PracticeItemsScreen();
    ~PracticeItemsScreen() override;

    PracticeItemsModel *items() { return &m_items; }
    GoalProgress *goal() { return &m_goal; }
    // "3 due · 2 new · 12 later"
    QString summary() const { return m_rows.summary; }
    // Items due or new: what "Review (N)" goes through.
    int reviewCount() const { return int(m_reviewQueue.size()); }
    // What "Listen (N)" plays: the same items, read aloud.
    int listenCount() const { return reviewCount(); }
    // Tests fix "now" and the time zone; a list already loaded is arranged anew.
    void setClock(Clock clock);
    const Clock &clock() const { return m_clock; }
    ReviewSession *review() const { return m_review.get(); }

    // Goes through everything due or new, one mode choice after the other.
    Q_INVOKABLE void startReview();
    // Plays everything due, hands free (DueListening), in list order.
    Q_INVOKABLE void startListening();

    // Opens the mode choice for the row.
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void removeFromPractice(int row);
    Q_INVOKABLE void editPracticeItem(int row);
    QString loadProblem() const;
    Q_INVOKABLE void retryLoad();

Q_SIGNALS:
    void loadProblemChanged();
    void scheduleChanged();

protected:
    void onClose() override;

private:
    QCoro::Task<> reload();
    QCoro::Task<> runAction(int action, int row);
    void arrange(const QList<PracticeWithItemWithTags> &entries);
    // A review asked for from outside starts once the list has loaded.
    void startRequestedReview();
    void rearrange();

    PracticeItemsModel m_items;
    GoalProgress m_goal;
    Clock m_clock = &ScheduleClock::system;
    QList<PracticeWithItemWithTags> m_entries; // in the service's order
    DueRows m_rows;
    QList<PracticeWithItemWithTags> m_reviewQueue;
    std::unique_ptr<ReviewSession> m_review;
};

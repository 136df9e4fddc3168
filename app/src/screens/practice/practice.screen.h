#pragma once

#include "http/item.with.tags.h"
#include "navigation/screen.h"

#include <QCoroTask>
#include <QVariantList>
#include <optional>

// The mode choice's part in a review: the mode to suggest and the line about
// what follows.
struct ReviewStep
{
    int suggestedMode = -1;
    QString nextLine; // "Next: Psalm 23 · 4 left"
};

// The mode choice for one item ("/practiceScreen"). In a review it marks the
// suggested mode, says what follows, offers "End review", and leaves with
// `graded` once a mode has been completed.
class PracticeScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList modes READ modes CONSTANT)
    Q_PROPERTY(bool inReview READ inReview CONSTANT)
    Q_PROPERTY(int suggestedMode READ suggestedMode CONSTANT)
    Q_PROPERTY(QString nextLine READ nextLine CONSTANT)

public:
    // The value a review's mode choice leaves with after a completed mode.
    static inline const QString graded = QStringLiteral("graded");

    explicit PracticeScreen(ItemWithTags itemWithTags);
    PracticeScreen(ItemWithTags itemWithTags, ReviewStep review);

    bool inReview() const { return m_review.has_value(); }
    int suggestedMode() const { return m_review ? m_review->suggestedMode : -1; }
    QString nextLine() const { return m_review ? m_review->nextLine : QString(); }

    QString title() const;
    // Each mode as {label, grade, icon}, in mode order.
    QVariantList modes() const;
    const ItemWithTags &itemWithTags() const { return m_itemWithTags; }

    Q_INVOKABLE void _onModeSelected(int mode);
    // The back arrow: to the root screen when this screen was reached from
    // another mode choice (the editor replacing itself), else one screen back.
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void endReview();

private:
    QCoro::Task<> openMode(std::unique_ptr<Screen> screen);

    ItemWithTags m_itemWithTags;
    std::optional<ReviewStep> m_review;
};

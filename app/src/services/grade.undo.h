#pragma once

#include "globals/service.registry.h"
#include "graded.practice.h"
#include "navigation/screen.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <optional>

// After a graded practice: "<title> practised" with "Undo" for six seconds on
// the app navigator; Undo (or Ctrl+Z) while it shows takes the grade back.
// The offer belongs to the screen shown once the grading screen has gone (the
// mode choice or the list) and is withdrawn when the user moves on from it.
class GradeUndo : public QObject, public Registered<GradeUndo>
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds shownFor{6};

    explicit GradeUndo(QObject *parent = nullptr);

    // Replaces any earlier offer: only the last grade can be taken back.
    void offer(GradedPractice graded, const QString &title);
    bool pending() const { return m_graded.has_value(); }
    // Takes the offered grade back; false when there is none (any more).
    QCoro::Task<bool> undo();
    // Tests shorten the time the offer stands.
    void setShownFor(std::chrono::milliseconds time) { m_timer.setInterval(time); }

Q_SIGNALS:
    void pendingChanged();
    // A grade was taken back (its item's schedule is the earlier one again).
    void undone(qint64 itemId);

private:
    void withdraw();
    // Once the stack has stopped changing: the offer stays while the list, a
    // dialog or the screen of the owner's kind at its place is on top (a
    // review opens the next item's mode choice there); anything else opened
    // withdraws it.
    void followStack();

    std::optional<GradedPractice> m_graded;
    QTimer m_timer;
    QTimer m_stackSettled;
    QPointer<Screen> m_gradedOn;
    int m_ownerDepth = 0;
    QString m_ownerRoute;
};

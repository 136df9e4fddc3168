#pragma once

#include "globals/service.registry.h"
#include "graded.practice.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

// After a graded practice: "Graded: <mode> · Undo" for six seconds on the app
// navigator; Undo (or Ctrl+Z) while it shows takes the grade back.
class GradeUndo : public QObject, public Registered<GradeUndo>
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds shownFor{6};

    explicit GradeUndo(QObject *parent = nullptr);

    // Replaces any earlier offer: only the last grade can be taken back.
    void offer(GradedPractice graded, const QString &modeLabel);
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

    std::optional<GradedPractice> m_graded;
    QTimer m_timer;
};

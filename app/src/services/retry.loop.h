#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

// One loop for everything that waits on the server or the state file: the
// outbox, the state file that would not open, the list that would not load.
// A failed round puts the next try off by a growing wait; a request that
// succeeds meanwhile brings it forward at once and starts the waits anew.
class RetryLoop : public QObject
{
    Q_OBJECT

public:
    explicit RetryLoop(QObject *parent = nullptr);

    // Something failed: due() comes after the wait this returns. Failures
    // while a try is already planned belong to the same round.
    std::chrono::seconds failed();
    // Nothing is left to try (another user, or none).
    void stop();
    bool planned() const { return m_timer.isActive(); }

    // The wait before the next try after `failures` failed rounds in a row.
    static std::chrono::seconds delayAfter(int failures);

Q_SIGNALS:
    // Time to try again: whoever has something waiting tries it now.
    void due();

private:
    QTimer m_timer;
    int m_failures = 0;
};

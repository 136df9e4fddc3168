#pragma once

#include "http/item.with.tags.h"
#include "navigation/screen.h"
#include "grade.event.h"
#include "practice.mode.h"

#include <QCoroTask>
#include <QTimer>
#include <chrono>

// What the six mode screens share: the item, the mode's title bar, the
// copyright notice, the completed flag and leaving with "Later"/"Completed".
class PracticeModeScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A practice mode")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString modeIcon READ modeIcon CONSTANT)
    Q_PROPERTY(QString modeLabel READ modeLabel CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(QString copyright READ copyright CONSTANT)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    // One line on how the mode went ("48 of 50 words from memory"); empty for study.
    Q_PROPERTY(QString outcome READ outcome NOTIFY completedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    PracticeModeScreen(QString view, PracticeMode mode, ItemWithTags itemWithTags);

    QString title() const;
    QString modeIcon() const;
    QString modeLabel() const { return detailOf(m_mode).label; }
    QString content() const { return m_itemWithTags.content(); }
    QString copyright() const { return m_itemWithTags.copyright.value_or(QString()); }
    bool completed() const { return m_completed; }
    QString outcome() const;
    bool busy() const { return m_busy; }
    const ItemWithTags &itemWithTags() const { return m_itemWithTags; }
    PracticeMode mode() const { return m_mode; }

    // With the mode completed, grades the item and leaves; otherwise leaves
    // without storing anything.
    Q_INVOKABLE void _done();

Q_SIGNALS:
    void completedChanged();
    void busyChanged();

protected:
    // The mode is done; `outcome` is what it saw of memory (none: study).
    void setCompleted(PracticeOutcome outcome = {});

private:
    QCoro::Task<> done();

    PracticeMode m_mode;
    ItemWithTags m_itemWithTags;
    bool m_completed = false;
    PracticeOutcome m_outcome;
    bool m_busy = false;
};

// Look over and record share the reading time: ⌈n / 4⌉ seconds for n words,
// started after the first frame; "Completed" unlocks when it has passed.
class ReadingModeScreen : public PracticeModeScreen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A practice mode")
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    ReadingModeScreen(QString view, PracticeMode mode, ItemWithTags itemWithTags);

    static std::chrono::milliseconds readingTime(const QString &text);
    // Tests shorten the reading; call before the first frame.
    void setReadingTime(std::chrono::milliseconds time) { m_readingTime = time; }
    std::chrono::milliseconds readingTime() const { return m_readingTime; }

    // 0…1 over the reading time.
    double progress() const { return m_progress; }
    void _startReading();

Q_SIGNALS:
    void progressChanged();

protected:
    void onClose() override;

private:
    void tick();

    std::chrono::milliseconds m_readingTime;
    double m_progress = 0;
    QTimer m_readingTimer;
    QTimer m_progressTimer;
    qint64 m_startedAt = 0;
};

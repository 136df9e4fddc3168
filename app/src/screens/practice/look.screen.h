#pragma once

#include "practice.mode.screen.h"

#include <QList>

// Look over: the text highlighted at four words per second, with "Hide
// words" fading it in steps (see FadingCues). Still study: hiding words
// changes neither the reading time nor the grade.
class LookScreen : public ReadingModeScreen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the mode choice")
    Q_PROPERTY(int hideStep READ hideStep NOTIFY hideStepChanged)
    Q_PROPERTY(QString hideStepLabel READ hideStepLabel NOTIFY hideStepChanged)
    Q_PROPERTY(bool canHideMore READ canHideMore NOTIFY hideStepChanged)
    Q_PROPERTY(bool canHideFewer READ canHideFewer NOTIFY hideStepChanged)
    Q_PROPERTY(QList<int> hiddenWords READ hiddenWords NOTIFY hideStepChanged)

public:
    explicit LookScreen(ItemWithTags itemWithTags);

    int hideStep() const { return m_hideStep; }
    QString hideStepLabel() const;
    bool canHideMore() const;
    bool canHideFewer() const { return m_hideStep > 0; }
    const QList<int> &hiddenWords() const { return m_hiddenWords; }

    Q_INVOKABLE void hideMore() { setHideStep(m_hideStep + 1); }
    Q_INVOKABLE void hideFewer() { setHideStep(m_hideStep - 1); }

Q_SIGNALS:
    void hideStepChanged();

private:
    void setHideStep(int step);

    int m_hideStep = 0;
    QList<int> m_hiddenWords;
};

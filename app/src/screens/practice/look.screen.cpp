/*
 * Keeps one clamped step number as the source for the step label, the button states and the hidden
 * word list, which is recomputed whenever the step changes.
 */
#include "look.screen.h"

#include "fading.cues.h"
#include "helpers/word.helper.h"

#include <algorithm>

LookScreen::LookScreen(ItemWithTags itemWithTags)
    : ReadingModeScreen(QStringLiteral("practice/LookScreenView.qml"), PracticeMode::lookOver, std::move(itemWithTags))
{
}

QString LookScreen::hideStepLabel() const
{
    return FadingCues::stepLabel(m_hideStep);
}

bool LookScreen::canHideMore() const
{
    return m_hideStep < FadingCues::lastStep;
}

void LookScreen::setHideStep(int step)
{
    step = std::clamp(step, 0, FadingCues::lastStep);
    // At step 0, hideFewer asks for -1, which clamps back to 0 and emits nothing.
    if (step == m_hideStep)
        return;
    m_hideStep = step;
    m_hiddenWords = FadingCues::hiddenWords(itemWithTags().item.id(), WordService::getBySpace(content()), step);
    Q_EMIT hideStepChanged();
}

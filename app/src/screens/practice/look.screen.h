#pragma once

#include "practice.mode.screen.h"

// Look over: the text highlighted at four words per second.
class LookScreen : public ReadingModeScreen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the mode choice")

public:
    explicit LookScreen(ItemWithTags itemWithTags)
        : ReadingModeScreen(QStringLiteral("practice/LookScreenView.qml"), PracticeMode::lookOver,
                            std::move(itemWithTags))
    {
    }
};

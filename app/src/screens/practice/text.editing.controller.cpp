/*
 * Stores the text and the clamped cursor together before signalling, so a listener reads a
 * matching pair of values.
 */
#include "text.editing.controller.h"

#include <algorithm>

void TextEditingController::setValue(const QString &text, int cursorPosition)
{
    const int cursor = std::clamp(cursorPosition, 0, int(text.size()));
    if (text == m_text && cursor == m_cursorPosition)
        return;
    m_text = text;
    m_cursorPosition = cursor;
    Q_EMIT valueChanged();
}

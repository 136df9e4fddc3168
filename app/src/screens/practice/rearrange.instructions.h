#pragma once

#include "navigation/screen.h"

// The rearrange mode's "How to Play" dialog. "OK" remembers that it was
// seen; dismissing it otherwise (a click beside it, Escape) does not, so it
// comes again at the next opening.
class RearrangeInstructions : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the rearrange screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    static inline const QString seenKey = QStringLiteral("rearrange_instructions_seen");

    RearrangeInstructions();

    QString title() const { return QStringLiteral("How to Play"); }
    QString message() const { return QStringLiteral("Tap or drag the correct word to place it in order."); }

    // A missing or non-boolean value reads as not seen.
    static bool seen();

    Q_INVOKABLE void ok();
    Q_INVOKABLE void dismiss();

private:
    void close();
};

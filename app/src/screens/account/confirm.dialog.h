#pragma once

#include "navigation/screen.h"

#include <QCoroTask>

// Modal question with "Cancel" and a button that confirms.
class ConfirmDialog : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by confirm()")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)

public:
    ConfirmDialog(QString title, QString message, QString confirmLabel);
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString confirmLabel() const { return m_confirmLabel; }
    Q_INVOKABLE void answer(bool confirmed) { finish(confirmed); }

private:
    QString m_title;
    QString m_message;
    QString m_confirmLabel;
};

// True when the user confirmed; false when cancelled or closed.
QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel);

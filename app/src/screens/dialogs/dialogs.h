#pragma once

#include "navigation/screen.h"

#include <QCoroTask>
#include <functional>

// Modal dialog with a title, a scrolling message and one "OK" button.
class AlertDialog : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by alert()")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    AlertDialog(QString title, QString message);
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    Q_INVOKABLE void ok();

private:
    QString m_title;
    QString m_message;
};

// Modal progress dialog: only a centred busy indicator.
class SpinnerDialog : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by spinner()")

public:
    SpinnerDialog();
};

// Completes when the user has pressed "OK".
QCoro::Task<> alert(QString title, QString message);
// A transient message bar on the current screen; nothing without a navigator.
void snackbar(const QString &message);
// Keeps a modal progress dialog up while `operation` runs; a failure becomes
// a message bar "Error: …".
QCoro::Task<> spinner(std::function<QCoro::Task<>()> operation);

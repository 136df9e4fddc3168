#pragma once

#include "navigation/screen.h"

#include <QCoroTask>

// Second sign-in step: the four-digit code. The fourth digit signs in.
class LoginCodeScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString code READ code WRITE _onCodeChanged NOTIFY codeChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool submitted READ submitted NOTIFY stateChanged)
    Q_PROPERTY(QString codeError READ codeError NOTIFY stateChanged)

public:
    static constexpr int codeLength = 4;

    explicit LoginCodeScreen(QString email);

    QString email() const { return m_email; }
    QString code() const { return m_code; }
    bool valid() const { return m_valid; }
    bool busy() const { return m_busy; }
    bool submitted() const { return m_submitted; }
    QString codeError() const { return m_codeError; }

    static bool isWellFormed(const QString &code);

    // The field's new text (cut to four characters, as the field does).
    Q_INVOKABLE void _onCodeChanged(const QString &text);
    // "Verify".
    Q_INVOKABLE void submit() { _submit(); }
    // "Back to Email Login" and the back arrow.
    Q_INVOKABLE void back();

Q_SIGNALS:
    void codeChanged();
    void stateChanged();

private:
    QCoro::Task<> _submit();
    bool validateForm();

    QString m_email;
    QString m_code;
    bool m_valid = false;
    bool m_busy = false;
    bool m_submitted = false;
    QString m_codeError;
};

#pragma once

#include "navigation/screen.h"

// First sign-in step: the e-mail address to mail a code to.
class LoginScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY emailChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY emailChanged)

public:
    LoginScreen();

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    bool valid() const;
    QString emailError() const;

    // "Continue" or Enter: asks for the code and opens the code screen, only
    // while the address is valid.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void emailChanged();

private:
    QString m_email;
};

#pragma once

#include "navigation/screen.h"

// Shows the signed-in user's name and address in an editable form. Saving
// only confirms the input; nothing is stored.
class AccountScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY validated)
    Q_PROPERTY(QString emailError READ emailError NOTIFY validated)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    AccountScreen();

    QString name() const { return m_name; }
    QString email() const { return m_email; }
    void setName(const QString &name);
    void setEmail(const QString &email);
    QString nameError() const { return m_nameError; }
    QString emailError() const { return m_emailError; }
    bool saving() const { return m_saving; }
    QString error() const { return m_error; }

    Q_INVOKABLE void save();

Q_SIGNALS:
    void nameChanged();
    void emailChanged();
    void validated();
    void savingChanged();
    void errorChanged();

private:
    bool validate();
    void setSaving(bool saving);
    void setError(const QString &error);

    QString m_name;
    QString m_email;
    QString m_nameError;
    QString m_emailError;
    bool m_saving = false;
    QString m_error;
};

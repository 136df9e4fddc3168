#pragma once

#include "navigation/screen.h"
#include "screens/dialogs/confirm.dialog.h"

#include <QCoroTask>

// Shows the signed-in user's name and address in an editable form. Saving
// only confirms the input; nothing is stored. "Delete my account…" removes
// the account on the server and the user's state on this computer.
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
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)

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

    bool deleting() const { return m_deleting; }
    // Asks first, naming what goes and offering an export; once confirmed
    // the server deletes the account, and this computer forgets the user as
    // signing out does, waiting changes and all, and shows the sign-in
    // screen. When the server did not delete it, says so; nothing changes.
    Q_INVOKABLE void deleteAccount();
    // What the confirmation asks; `waiting` changes not yet on the server.
    static ConfirmDialog::Question deletionQuestion(int waiting);

Q_SIGNALS:
    void nameChanged();
    void emailChanged();
    void validated();
    void savingChanged();
    void errorChanged();
    void deletingChanged();

private:
    bool validate();
    void setSaving(bool saving);
    void setError(const QString &error);
    QCoro::Task<> askAndDelete();
    void setDeleting(bool deleting);

    QString m_name;
    QString m_email;
    QString m_nameError;
    QString m_emailError;
    bool m_saving = false;
    QString m_error;
    bool m_deleting = false;
    bool m_asking = false; // the confirmation, or the export it offered, is open
};

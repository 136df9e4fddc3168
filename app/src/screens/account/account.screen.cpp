#include "account.screen.h"

#include "screens/dialogs/dialogs.h"
#include "services/authenticated.service.h"

AccountScreen::AccountScreen()
    : Screen(QStringLiteral("account/AccountScreenView.qml"))
{
    if (const auto &user = AuthenticatedService::g().user()) {
        m_name = user->name;
        m_email = user->email;
    }
}

void AccountScreen::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void AccountScreen::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

bool AccountScreen::validate()
{
    m_nameError = m_name.isEmpty() ? QStringLiteral("Enter your name") : QString();
    m_emailError = m_email.isEmpty() ? QStringLiteral("Enter your email") : QString();
    Q_EMIT validated();
    return m_nameError.isEmpty() && m_emailError.isEmpty();
}

void AccountScreen::save()
{
    if (m_saving || !validate())
        return;
    setSaving(true);
    setError({});
    try {
        snackbar(QStringLiteral("Account updated (not persisted)"));
    } catch (...) {
        setError(QStringLiteral("Failed to update account"));
    }
    setSaving(false);
}

void AccountScreen::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void AccountScreen::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

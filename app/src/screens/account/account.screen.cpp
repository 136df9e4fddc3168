/*
 * Backs the account form and carries out the deletion of the account. The form's setters emit
 * their signal only on a real change, and validation decides whether save() goes on. Deletion is a
 * coroutine that loops through question and export until the user confirms or cancels, then sends
 * the request and either clears the local state or shows why it failed. m_asking and m_deleting
 * together keep a second deletion from starting.
 */
#include "account.screen.h"

#include "http/http.user.h"
#include "screens/dialogs/dialogs.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "services/outbox.service.h"
#include "services/sign.out.service.h"

namespace {

int waitingChanges()
{
    return gi.isRegistered<OutboxService>() ? OutboxService::g().waiting() : 0;
}

// The order matters: lost contact is tested before a refusal, and the last text covers answers
// that bring neither.
QString deletionFailure(const HttpResult &answer)
{
    if (answer.unreachable)
        return AccountScreen::tr("Your account was not deleted: the server cannot be reached. Nothing was changed.");
    if (answer.refusal)
        return AccountScreen::tr("Your account was not deleted: %1").arg(*answer.refusal);
    return AccountScreen::tr("Your account was not deleted: the server could not do it now. Nothing was changed; "
                             "try again later.");
}

// The account is gone: nothing of the user stays here, and whatever still
// waited for it can never be sent.
QCoro::Task<> forgetDeletedAccount()
{
    // Uses nothing of the screen, which may already be closed. The message follows the clean-up,
    // so it does not appear while that is still running.
    co_await SignOutService::leave();
    snackbar(AccountScreen::tr("Your account was deleted."));
}

} // namespace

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
    // Ends a two-way binding's round trip: writing back the same text emits nothing.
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
    // Both fields are tested before returning, so both messages can show at once; the signal also
    // goes out on success, to clear earlier ones.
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

ConfirmDialog::Question AccountScreen::deletionQuestion(int waiting)
{
    QString message = tr("This removes for good, from the server and from this computer:\n"
                         "• your practice list\n"
                         "• your history of practices and your settings\n"
                         "• the items only you created that nobody else has on their list\n\n"
                         "Items that others use stay in the library, without your address. "
                         "Your recordings on this computer are deleted too.");
    // At 0 the sentence is left out, 1 takes the singular, and 3 gives "3 changes not yet on the
    // server are dropped."
    if (waiting > 0)
        message += u' ' + (waiting == 1 ? tr("1 change not yet on the server is dropped.")
                                        : tr("%1 changes not yet on the server are dropped.").arg(waiting));
    return {tr("Delete your account?"), message, tr("Delete my account"), tr("Export first…"), true};
}

void AccountScreen::deleteAccount()
{
    if (!m_asking && !m_deleting)
        askAndDelete();
}

QCoro::Task<> AccountScreen::askAndDelete()
{
    // Tells whether the screen still exists; tested after an await before any member is touched.
    const auto alive = guard();
    m_asking = true;
    setError({});
    for (;;) {
        // The count is read anew each round, since it may have changed during the export.
        const ConfirmDialog::Answer answer = co_await ask(deletionQuestion(waitingChanges()));
        if (!alive)
            co_return;
        if (answer == ConfirmDialog::Answer::confirmed)
            break;
        if (answer == ConfirmDialog::Answer::cancelled) {
            m_asking = false;
            co_return;
        }
        // Asked again once the user leaves the export.
        co_await NavService::g().to(QStringLiteral("/exportScreen"));
        if (!alive)
            co_return;
    }
    // No await lies between these two statements, so deleteAccount() finds no moment with both
    // flags down.
    m_asking = false;
    setDeleting(true);
    const HttpResult answer = co_await HttpUser::deleteAccount();
    // On success m_deleting stays set, which bars a second request while the local state is
    // cleared.
    if (answer.data) {
        // Whether or not this screen is still open.
        co_await forgetDeletedAccount();
        co_return;
    }
    if (!alive)
        co_return;
    setDeleting(false);
    setError(deletionFailure(answer));
}

void AccountScreen::setDeleting(bool deleting)
{
    if (m_deleting == deleting)
        return;
    m_deleting = deleting;
    Q_EMIT deletingChanged();
}

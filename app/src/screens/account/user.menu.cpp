/*
 * Sends the chosen menu value to a screen route or into sign-out, which asks first while the
 * outbox still holds unsent changes.
 */
#include "user.menu.h"

#include "screens/dialogs/confirm.dialog.h"
#include "screens/dialogs/dialogs.h"
#include "services/nav.service.h"
#include "services/outbox.service.h"
#include "services/sign.out.service.h"

void UserMenu::choose(const QString &value)
{
    // A value that matches none of the branches does nothing.
    if (value == QLatin1String("profile"))
        NavService::g().to(QStringLiteral("/accountScreen"));
    else if (value == QLatin1String("settings"))
        NavService::g().to(QStringLiteral("/settingsScreen"));
    else if (value == QLatin1String("import"))
        NavService::g().to(QStringLiteral("/importScreen"));
    else if (value == QLatin1String("export"))
        NavService::g().to(QStringLiteral("/exportScreen"));
    else if (value == QLatin1String("logout"))
        signOut();
}

QCoro::Task<> UserMenu::signOut()
{
    // Without a registered outbox there is nothing to count, so sign-out goes ahead unasked; the
    // same holds for a count of 0.
    if (gi.isRegistered<OutboxService>()) {
        OutboxService &outbox = OutboxService::g();
        if (const int waiting = outbox.waiting(); waiting > 0) {
            const QString message = waiting == 1
                ? tr("1 change is not yet on the server and will be lost. Sign out anyway?")
                : tr("%1 changes are not yet on the server and will be lost. Sign out anyway?").arg(waiting);
            if (!co_await confirm(tr("Sign out"), message, tr("Sign out")))
                co_return;
        }
    }
    // Reached without a question or after a yes; a false result is told in a snackbar.
    if (!co_await SignOutService::leave())
        snackbar(SignOutService::toldLaterMessage());
}

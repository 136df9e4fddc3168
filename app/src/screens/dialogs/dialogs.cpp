/*
 * Shows alerts, a progress dialog and message bars through the navigator held by NavService.
 * Pushing a dialog gives a task that completes once the dialog has finished, and alert() and
 * spinner() both wait on it. spinner() passes an operation's std::exception on to snackbar() as
 * text.
 */
#include "dialogs.h"

#include "services/nav.service.h"

AlertDialog::AlertDialog(QString title, QString message)
    : Screen(QStringLiteral("_widgets/AlertDialogView.qml"))
    , m_title(std::move(title))
    , m_message(std::move(message))
{
}

void AlertDialog::ok()
{
    finish(true);
}

SpinnerDialog::SpinnerDialog()
    : Screen(QStringLiteral("_widgets/SpinnerDialogView.qml"))
{
}

QCoro::Task<> alert(QString title, QString message)
{
    auto *navigator = NavService::g().navigator();
    co_await navigator->push(QStringLiteral("alert"),
                             std::make_unique<AlertDialog>(std::move(title), std::move(message)),
                             Navigator::Kind::dialog);
}

void snackbar(const QString &message)
{
    // Messages can be asked for before the navigation service exists or while no navigator is
    // mounted; they are dropped then, not queued.
    if (!gi.isRegistered<NavService>())
        return;
    auto *navigator = NavService::g().navigator();
    if (navigator->mounted())
        Q_EMIT navigator->snackbarRequested(message);
}

QCoro::Task<> spinner(std::function<QCoro::Task<>()> operation)
{
    auto *navigator = NavService::g().navigator();
    auto dialog = std::make_unique<SpinnerDialog>();
    // Other entries may open above the spinner while the work runs; it
    // closes its own entry, not the top one.
    const QPointer<Screen> spinnerDialog = dialog.get();
    // The task is kept, not awaited here: waiting now would block until the spinner closes, and
    // the operation below is what leads to that.
    auto closed = navigator->push(QStringLiteral("spinner"), std::move(dialog), Navigator::Kind::dialog);
    // Holds a failure of the message bar itself until the dialog is closed. Letting it out of the
    // handler would skip finish() and leave the spinner up.
    std::exception_ptr snackbarFailure;
    try {
        co_await operation();
    } catch (const std::exception &error) {
        try {
            snackbar(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            snackbarFailure = std::current_exception();
        }
    }
    // Null when the navigator has already destroyed the dialog.
    if (spinnerDialog)
        spinnerDialog->finish();
    co_await std::move(closed);
    if (snackbarFailure)
        std::rethrow_exception(snackbarFailure);
}

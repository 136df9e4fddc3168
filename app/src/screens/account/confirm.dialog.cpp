/*
 * Shows a modal question and awaits its answer. confirm() hands the dialog over to the navigator
 * and resumes with the value the dialog finished with.
 */
#include "confirm.dialog.h"

#include "services/nav.service.h"

ConfirmDialog::ConfirmDialog(QString title, QString message, QString confirmLabel)
    : Screen(QStringLiteral("account/ConfirmDialogView.qml"))
    , m_title(std::move(title))
    , m_message(std::move(message))
    , m_confirmLabel(std::move(confirmLabel))
{
}

QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel)
{
    auto *navigator = NavService::g().navigator();
    const QVariant answer = co_await navigator->push(
        QStringLiteral("confirm"),
        std::make_unique<ConfirmDialog>(std::move(title), std::move(message), std::move(confirmLabel)),
        Navigator::Kind::dialog);
    // An empty QVariant converts to false, so closing without an answer counts as no.
    co_return answer.toBool();
}

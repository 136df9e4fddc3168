/*
 * Asks the user a question in a modal dialog and turns the dialog's result into an Answer.
 * confirm() builds a two-way question and leaves the work to ask(), which pushes the dialog and
 * waits for it to finish.
 */
#include "confirm.dialog.h"

#include "services/nav.service.h"

ConfirmDialog::ConfirmDialog(Question question)
    : Screen(QStringLiteral("_widgets/ConfirmDialogView.qml"))
    , m_question(std::move(question))
{
}

QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel)
{
    ConfirmDialog::Question question{
        .title = std::move(title), .message = std::move(message), .confirmLabel = std::move(confirmLabel)};
    co_return co_await ask(std::move(question))
        == ConfirmDialog::Answer::confirmed;
}

QCoro::Task<ConfirmDialog::Answer> ask(ConfirmDialog::Question question)
{
    auto *navigator = NavService::g().navigator();
    // The dialog finishes with the number of an Answer. Without a value toInt() gives 0, which is
    // cancelled, so that enumerator has to stay first.
    const QVariant answer = co_await navigator->push(
        QStringLiteral("confirm"), std::make_unique<ConfirmDialog>(std::move(question)), Navigator::Kind::dialog);
    // Closed by the navigator: no value, cancelled.
    co_return ConfirmDialog::Answer(answer.toInt());
}

#pragma once

#include "navigation/screen.h"

#include <QCoroTask>

// Modal question with "Cancel" (or another word for not going on) and a button that confirms; with a third
// answer when it has a label for one ("Export first…").
class ConfirmDialog : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by confirm() or ask()")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString alternativeLabel READ alternativeLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(bool destructive READ destructive CONSTANT)

public:
    enum class Answer { cancelled, confirmed, alternative };

    struct Question
    {
        QString title;
        QString message;
        QString confirmLabel;
        QString alternativeLabel = {}; // none when empty
        // Confirming removes something for good: its button says so.
        bool destructive = false;
        QString cancelLabel = QStringLiteral("Cancel");
    };

    explicit ConfirmDialog(Question question);
    QString title() const { return m_question.title; }
    QString message() const { return m_question.message; }
    QString confirmLabel() const { return m_question.confirmLabel; }
    QString alternativeLabel() const { return m_question.alternativeLabel; }
    QString cancelLabel() const { return m_question.cancelLabel; }
    bool destructive() const { return m_question.destructive; }
    Q_INVOKABLE void answer(bool confirmed) { finish(int(confirmed ? Answer::confirmed : Answer::cancelled)); }
    Q_INVOKABLE void chooseAlternative() { finish(int(Answer::alternative)); }

private:
    Question m_question;
};

// True when the user confirmed; false when cancelled or closed.
QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel);
// The user's answer; cancelled when closed.
QCoro::Task<ConfirmDialog::Answer> ask(ConfirmDialog::Question question);

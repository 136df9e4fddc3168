#pragma once

#include <QString>

struct MailMessage
{
    QString to;
    QString subject;
    QString text;
    QString code; // the sign-in code the text carries
};

// How sign-in codes reach people: the development outbox or SMTP.
class Mailer
{
public:
    virtual ~Mailer() = default;

    // Hands the message on; delivery failures are the mailer's to report.
    virtual void send(const MailMessage &message) = 0;

    // Messages handed on and not yet delivered: the development outbox's
    // files, or the SMTP queue.
    virtual qsizetype pending() const { return 0; }

    static MailMessage signInMessage(const QString &address, const QString &code)
    {
        return {address, QStringLiteral("Your Kardia sign-in code"),
                QStringLiteral("Your Kardia sign-in code is %1.\n\n"
                               "It works once, for the next 10 minutes. If you did not ask to sign in, ignore this mail.\n")
                    .arg(code),
                code};
    }
};

#pragma once

#include "mailer.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <atomic>

// Sends through an SMTP server with libcurl on a worker thread of its own,
// so a slow mail server never holds up requests. The account comes from the
// environment (KARDIA_SMTP_USER, KARDIA_SMTP_PASSWORD) and is never logged.
class SmtpMailer : public Mailer
{
public:
    SmtpMailer(const QString &url, const QString &from);
    ~SmtpMailer() override;

    void send(const MailMessage &message) override;
    qsizetype pending() const override { return m_pending; }

private:
    void deliver(const MailMessage &message) const;

    QByteArray m_url;
    QByteArray m_from;
    QByteArray m_user;
    QByteArray m_password;
    QThreadPool m_worker;
    std::atomic<qsizetype> m_pending = 0;
};

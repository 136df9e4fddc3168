#pragma once

#include "mailer.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <atomic>

// Sends through an SMTP server with libcurl on a worker thread of its own,
// so a slow mail server never holds up requests. The account comes from the
// environment (KARDIA_SMTP_USER, KARDIA_SMTP_PASSWORD) and is never logged.
// A delivery may take a minute, so at most maxWaiting mails wait or travel
// at once; beyond that send() refuses with 503.
class SmtpMailer : public Mailer
{
public:
    static constexpr int defaultMaxWaiting = 200;

    SmtpMailer(const QString &url, const QString &from, int maxWaiting = defaultMaxWaiting);
    ~SmtpMailer() override;

    void send(const MailMessage &message) override;
    qsizetype pending() const override { return m_waiting.load(); }

private:
    void deliver(const MailMessage &message) const;

    QByteArray m_url;
    QByteArray m_from;
    QByteArray m_user;
    QByteArray m_password;
    int m_maxWaiting;
    std::atomic<int> m_waiting{0};
    QThreadPool m_worker;
};

#pragma once

#include "mailer.h"

#include <QString>

// Development delivery: prints each code on the console and writes the
// message into the outbox folder as one file, named
// yyyyMMddTHHmmsszzz-N.eml so that names sort by time, holding
//
//   To: <address>
//   Subject: <subject>
//   X-Kardia-Code: <four digits>
//   (blank line)
//   <text>
//
// The file appears complete or not at all (written aside, then renamed).
class OutboxMailer : public Mailer
{
public:
    explicit OutboxMailer(const QString &folder);

    void send(const MailMessage &message) override;
    qsizetype pending() const override;

private:
    QString m_folder;
    int m_sequence = 0;
};

#pragma once

#include "reminder.timer.h"

#include <QString>

// ReminderTimer as a systemd user timer and its service, written to the
// user's unit folder and then enabled through `systemctl --user`. A file
// edited by hand is replaced (with a log line) only when the setting
// changes. Without a user manager the files stay and a log line says so.
class SystemdReminderTimer final : public ReminderTimer
{
public:
    static constexpr auto timerName = "kardia-remind.timer";
    static constexpr auto serviceName = "kardia-remind.service";

    // `program` is run with --remind; `systemctl` is the program that tells
    // the user's manager.
    explicit SystemdReminderTimer(QString unitFolder = defaultUnitFolder(), QString program = {},
                                  QString systemctl = QStringLiteral("systemctl"));

    // $XDG_CONFIG_HOME/systemd/user, ~/.config/systemd/user by default.
    static QString defaultUnitFolder();

    QCoro::Task<> apply(std::optional<QTime> at) override;

    QString timerText(QTime at) const;
    // Throws std::runtime_error for a path systemd cannot be given.
    QString serviceText() const;

private:
    void write(const QString &name, const QString &text) const;
    void remove(const QString &name) const;
    QCoro::Task<> tellManager(QStringList arguments) const;

    QString m_folder;
    QString m_program;
    QString m_systemctl;
};

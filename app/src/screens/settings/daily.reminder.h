#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTime>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The daily reminder as Settings shows it: off, or a time ("08:00") kept for
// the user on this computer and handed to the registered ReminderTimer.
class DailyReminder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A part of the settings screen")
    Q_PROPERTY(bool on READ on NOTIFY changed)
    // The time in force, or the one turning on would take.
    Q_PROPERTY(QString time READ time NOTIFY changed)
    // What the time field shows: a refused text stays there to be corrected
    // (also when the view is rebuilt), else the time.
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY changed)
    // Why the last change was refused or failed; empty when it went through.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)

public:
    static constexpr auto refusal = "Use a time like 08:00";

    explicit DailyReminder(QObject *parent = nullptr);

    bool on() const { return m_on; }
    QString time() const { return m_time.toString(QStringLiteral("HH:mm")); }
    QString problem() const { return m_problem; }
    QString fieldText() const { return m_refused.isEmpty() ? time() : m_refused; }

    Q_INVOKABLE void setOn(bool on);
    // A text that is not a 24-hour "H:MM" or "HH:MM" is refused with the reason.
    Q_INVOKABLE void setTime(const QString &text);

    static std::optional<QTime> parseTime(const QString &text);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> apply(bool on, QTime at);

    bool m_on = false;
    QTime m_time{8, 0};
    QString m_problem;
    QString m_refused;
};

/*
 * Changes the daily reminder in one order: the timer first, then the stored preference, then the
 * fields shown. If the timer throws, preference and time keep their old values and only the
 * problem text changes. A new time entered while the reminder is off stays in memory until it is
 * turned on.
 */
#include "daily.reminder.h"

#include "platform/reminder.timer.h"
#include "services/user.preferences.h"

#include <QPointer>
#include <QRegularExpression>

DailyReminder::DailyReminder(QObject *parent) : QObject(parent)
{
    if (const std::optional<QTime> at = UserPreferences::remindAt()) {
        m_on = true;
        m_time = *at;
    }
}

std::optional<QTime> DailyReminder::parseTime(const QString &text)
{
    // "8:05" gives 8 and 5; "24:00" and "8:5" do not match.
    static const QRegularExpression form(QStringLiteral("^([01]?[0-9]|2[0-3]):([0-5][0-9])$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return QTime(match.captured(1).toInt(), match.captured(2).toInt());
}

void DailyReminder::setOn(bool on)
{
    apply(on, m_time);
}

void DailyReminder::setTime(const QString &text)
{
    const std::optional<QTime> at = parseTime(text);
    if (!at) {
        m_problem = QString::fromLatin1(refusal);
        m_refused = text;
        Q_EMIT changed();
        return;
    }
    // The same time goes on while a problem stands, so entering it again clears the problem or
    // retries.
    if (*at == m_time && m_problem.isEmpty())
        return; // left the field unchanged
    m_refused.clear();
    if (!m_on) {
        m_time = *at;
        m_problem.clear();
        Q_EMIT changed();
        return;
    }
    apply(true, *at);
}

QCoro::Task<> DailyReminder::apply(bool on, QTime at)
{
    // Taken before co_await, as the object may be destroyed while the coroutine is suspended; the
    // members are touched only after it is tested.
    const QPointer<DailyReminder> alive(this);
    const std::optional<QTime> wanted = on ? std::optional(at) : std::nullopt;
    QString problem;
    if (!gi.isRegistered<ReminderTimer>()) {
        problem = tr("Reminders cannot be set up on this computer");
    } else {
        try {
            co_await ReminderTimer::g().apply(wanted);
            UserPreferences::setRemindAt(wanted);
        } catch (const std::exception &error) {
            problem = tr("The reminder could not be set: %1").arg(QString::fromUtf8(error.what()));
        }
    }
    if (!alive)
        co_return;
    if (problem.isEmpty()) {
        m_on = on;
        m_time = at;
        m_refused.clear();
    }
    m_problem = problem;
    Q_EMIT changed(); // a failed change shows the setting in force again
}

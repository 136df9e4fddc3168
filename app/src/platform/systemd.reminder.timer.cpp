#include "systemd.reminder.timer.h"

#include "globals/dev.global.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int systemctlWaitMs = 15000;
const QString markPrefix = u"# Written by Kardia, which replaces it when the reminder setting changes: "_s;

void log(const QString &message)
{
    d(u"reminder timer: "_s + message);
}

QString hashOf(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The body with a first line that holds its hash, by which an edit is known.
QString marked(const QString &body)
{
    return markPrefix + hashOf(body) + u'\n' + body;
}

// The file on disk is not the one this app wrote last.
bool editedByHand(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false; // none: nothing to lose
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype end = text.indexOf(u'\n');
    if (end < 0 || !text.startsWith(markPrefix))
        return true;
    return text.mid(markPrefix.size(), end - markPrefix.size()) != hashOf(text.mid(end + 1));
}

// A word of a unit file in double quotes, `%` being a specifier there. (A
// command's own path is not searched for variables: `$` stays as it is.)
QString quoted(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            throw std::runtime_error("the path holds a control character, which a unit file cannot hold");
    }
    QString word = text;
    word.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'%', u"%%"_s);
    return u'"' + word + u'"';
}

} // namespace

SystemdReminderTimer::SystemdReminderTimer(QString unitFolder, QString program, QString systemctl)
    : m_folder(std::move(unitFolder))
    , m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
    , m_systemctl(std::move(systemctl))
{
}

QString SystemdReminderTimer::defaultUnitFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(u"systemd/user"_s);
}

QString SystemdReminderTimer::timerText(QTime at) const
{
    return marked(u"[Unit]\n"
                  "Description=Kardia: a daily reminder of what is due, at %1\n"
                  "\n"
                  "[Timer]\n"
                  "OnCalendar=*-*-* %2\n"
                  // A time missed while the computer was off or asleep runs at the next start.
                  "Persistent=true\n"
                  "\n"
                  "[Install]\n"
                  "WantedBy=timers.target\n"_s.arg(at.toString(u"HH:mm"_s), at.toString(u"HH:mm:00"_s)));
}

QString SystemdReminderTimer::serviceText() const
{
    // The manager's environment may lack the session's: the data folder and
    // server of this run go with it when they are not the defaults.
    QString environment;
    for (const char *name : {"XDG_DATA_HOME", "KARDIA_API_URL"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            environment += u"Environment=%1\n"_s.arg(quoted(QLatin1String(name) + u'=' + value));
    }
    return marked(u"[Unit]\n"
                  "Description=Kardia: a reminder of what is due\n"
                  "\n"
                  "[Service]\n"
                  "Type=exec\n"
                  "ExecStart=%1 --remind\n"
                  "%2"
                  // "Practise now" starts the app from here: it must outlive the reminder.
                  "KillMode=process\n"_s.arg(quoted(m_program), environment));
}

void SystemdReminderTimer::write(const QString &name, const QString &text) const
{
    const QString path = QDir(m_folder).filePath(name);
    if (editedByHand(path))
        log(u"%1 was edited by hand; the changed setting replaces it"_s.arg(path));
    if (!QDir().mkpath(m_folder))
        throw std::runtime_error(qPrintable(u"cannot create %1"_s.arg(m_folder)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(qPrintable(u"cannot write %1: %2"_s.arg(path, file.errorString())));
}

void SystemdReminderTimer::remove(const QString &name) const
{
    const QString path = QDir(m_folder).filePath(name);
    if (!QFile::exists(path))
        return;
    if (editedByHand(path))
        log(u"%1 was edited by hand; turning reminders off removes it"_s.arg(path));
    if (!QFile::remove(path))
        throw std::runtime_error(qPrintable(u"cannot remove %1"_s.arg(path)));
}

QCoro::Task<> SystemdReminderTimer::apply(std::optional<QTime> at)
{
    // Named first: GCC 12 frees a braced temporary inside co_await twice.
    const QString timer = QLatin1String(timerName);
    const QStringList reload{u"daemon-reload"_s};
    if (at) {
        const QStringList enable{u"enable"_s, u"--now"_s, timer};
        write(QLatin1String(serviceName), serviceText());
        write(timer, timerText(*at));
        co_await tellManager(reload);
        co_await tellManager(enable);
        log(u"daily at %1"_s.arg(at->toString(u"HH:mm"_s)));
        co_return;
    }
    const QStringList disable{u"disable"_s, u"--now"_s, timer};
    co_await tellManager(disable);
    remove(timer);
    remove(QLatin1String(serviceName));
    co_await tellManager(reload);
    log(u"off"_s);
}

QCoro::Task<> SystemdReminderTimer::tellManager(QStringList arguments) const
{
    arguments.prepend(u"--user"_s);
    // A start that fails is only known once QCoro's wait for it times out.
    if (QStandardPaths::findExecutable(m_systemctl).isEmpty()) {
        log(u"%1 %2: there is no %1; the unit files stay"_s.arg(m_systemctl, arguments.join(u' ')));
        co_return;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    auto run = qCoro(process);
    // Plain ifs: GCC 12 mishandles co_await inside a conditional expression.
    bool finished = co_await run.start(m_systemctl, arguments);
    if (finished)
        finished = co_await run.waitForFinished(systemctlWaitMs);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        co_return;
    // The files stay: a user manager that starts later finds them.
    const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
    log(u"%1 %2 did not succeed (%3); the unit files stay"_s.arg(
        m_systemctl, arguments.join(u' '), said.isEmpty() ? process.errorString() : said));
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

// `kardia --remind` on a state file of 1,000 items (300 overdue, 200 new, 500
// later) and a journal of 3,000 practices, answered by a notification
// service of the bench's: the time from starting the process to the Notify
// call arriving, the reminder's peak memory (VmHWM while it waits for the
// answer), and whether Qt Quick is mapped into it. Rounds alternate with
// `kardia --version`, the same executable doing nothing, for the cost of
// starting it at all. Run on a bus of its own:
//   dbus-run-session -- build/bench/remind/remind_bench
#include "notification_service.h"
#include "reminder_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 userId = 77;
constexpr int rounds = 15;

struct Round
{
    double notifiedMs = 0;
    qint64 peakKb = 0;
    bool quickMapped = false;
};

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(u"/proc/%1/%2"_s.arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 peakKbOf(qint64 pid)
{
    for (const QByteArray &line : procFile(pid, "status").split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The log of the last reminder, printed at the end.
QByteArray lastLog;

std::optional<Round> remindOnce(const appprocess::Folders &folders, NotificationService &notifications)
{
    QFile::remove(folders.kardia() + u"/reminders.json"_s); // else once a day
    const qsizetype before = notifications.calls().size();
    QElapsedTimer clock;
    double notifiedMs = -1;
    const auto link = QObject::connect(&notifications, &NotificationService::notified, &notifications,
                                       [&] { notifiedMs = clock.nsecsElapsed() / 1e6; });
    clock.start();
    appprocess::App remind(folders.dataHome(), folders.runtime(), u"http://127.0.0.1:9/"_s, {u"--remind"_s});
    const bool shown = QTest::qWaitFor([&] { return notifications.calls().size() > before; }, 30000);
    QObject::disconnect(link);
    if (!shown) {
        std::fprintf(stderr, "no notification: %s\n", remind.err().constData());
        return std::nullopt;
    }
    const qint64 pid = remind.process().processId();
    Round round{notifiedMs, peakKbOf(pid), procFile(pid, "maps").contains("libQt6Quick")};
    notifications.dismissLast();
    if (!remind.finish() || remind.process().exitCode() != 0)
        return std::nullopt;
    lastLog = remind.err();
    return round;
}

double versionOnce()
{
    QElapsedTimer clock;
    clock.start();
    QProcess version;
    version.start(QStringLiteral(KARDIA_APP_PATH), {u"--version"_s});
    version.waitForFinished();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "run on a bus of its own: dbus-run-session -- %s\n", argv[0]);
        return 2;
    }
    appprocess::Folders folders;
    if (!folders.make() || !reminderstate::signIn(folders.kardia(), userId))
        return 1;
    const QDateTime now = QDateTime::currentDateTime();
    QList<QDateTime> practised;
    for (int n = 0; n < 3000; ++n) // 100 a day, 40 s apart
        practised.append(now.addDays(-(n / 100) - 1).addSecs((n % 100) * 40));
    reminderstate::fill(folders.kardia(), userId, reminderstate::list(userId, 300, 200, 500, now), practised);

    NotificationService notifications;
    if (!notifications.start()) {
        std::fprintf(stderr, "cannot own org.freedesktop.Notifications\n");
        return 1;
    }
    QList<double> notified;
    QList<double> versions;
    qint64 peakKb = 0;
    bool quickMapped = false;
    for (int n = 0; n < rounds; ++n) {
        versions.append(versionOnce());
        const std::optional<Round> round = remindOnce(folders, notifications);
        if (!round)
            return 1;
        if (n > 0) // the first warms the disk cache
            notified.append(round->notifiedMs);
        peakKb = std::max(peakKb, round->peakKb);
        quickMapped = quickMapped || round->quickMapped;
    }
    std::fputs(lastLog.constData(), stderr);
    std::printf("notification: %s\n", qPrintable(notifications.calls().constLast().body));
    std::printf("start to Notify (median of %lld, ms): %.1f  (min %.1f, max %.1f)\n", qsizetype(notified.size()),
                median(notified), *std::min_element(notified.cbegin(), notified.cend()),
                *std::max_element(notified.cbegin(), notified.cend()));
    std::printf("kardia --version, whole run (median, ms): %.1f\n", median(versions));
    std::printf("peak memory of the reminder (largest VmHWM): %.1f MiB\n", peakKb / 1024.0);
    std::printf("libQt6Quick mapped into the reminder: %s\n", quickMapped ? "yes" : "no");
    return 0;
}

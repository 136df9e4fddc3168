// The reminder's parts on their own: the pace taken from a journal, the
// notification's words, the "Remind me" setting, and the systemd timer and
// service as written (checked by systemd-analyze), edited by hand and removed.
#include "blocking_wait.h"
#include "fake_reminder_timer.h"
#include "log_capture.h"

#include "platform/systemd.reminder.timer.h"
#include "remind/practice.pace.h"
#include "remind/reminder.facts.h"
#include "screens/settings/daily.reminder.h"
#include "services/user.preferences.h"
#include "storage/storage.container.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed "now", so the 30-day cut-off in the pace rows doesn't move with the day the test runs.
// It is in UTC, so no clock change can stretch or shrink a gap.
const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(20, 0), Qt::UTC);

// Each offset counts from `start`, not from the time before it, and the list keeps the order
// given: {160, 0, 70, 40} yields times out of order, which one row below relies on.
QList<QDateTime> secondsAfter(const QDateTime &start, const QList<int> &offsets)
{
    QList<QDateTime> times;
    for (int offset : offsets)
        times.append(start.addSecs(offset));
    return times;
}

// A missing file and an empty one both give an empty string, so a unit that was never written
// shows up as a failed `contains` check.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// systemd's own reading of the files; its complaints, or empty.
QString verify(const QStringList &files)
{
    QTemporaryDir runtime;
    QProcess analyze;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    analyze.setProcessEnvironment(env);
    // Complaints may come on either output, and the single `readAll` below has to catch both.
    analyze.setProcessChannelMode(QProcess::MergedChannels);
    analyze.start(u"systemd-analyze"_s, QStringList{u"verify"_s, u"--user"_s} + files);
    // False as well when the program cannot be started, so a machine without systemd-analyze fails
    // the test instead of passing with nothing to report.
    if (!analyze.waitForFinished(60000))
        return u"systemd-analyze did not finish"_s;
    const QString said = QString::fromLocal8Bit(analyze.readAll()).trimmed();
    // The exit code decides: output with status 0 is dropped, while a silent failure still gives "
    // (exit 1)" and so can't be taken for the empty string that means no complaints.
    return analyze.exitCode() == 0 ? QString() : said + u" (exit %1)"_s.arg(analyze.exitCode());
}

// A systemctl that records its arguments, one call a line.
QString recordingSystemctl(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(u"systemctl"_s);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // The script finds its own folder through `$0`, so the record lands in `calls` beside it
    // whatever the working directory is. Appending keeps successive calls in order, and `$*` joins
    // the arguments with spaces.
    script.write("#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/calls\"\n");
    // Closed before anyone runs it: this flushes the text, and Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class ReminderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pace_data()
    {
        QTest::addColumn<QList<QDateTime>>("practised");
        // Empty means that no pace can be told from the journal, which is different from a pace of
        // 0 seconds.
        QTest::addColumn<std::optional<double>>("seconds");
        const QDateTime sitting = now.addDays(-2);
        QTest::newRow("no history") << QList<QDateTime>() << std::optional<double>();
        QTest::newRow("one practice: no gap") << QList<QDateTime>{sitting} << std::optional<double>();
        // The gaps are 40, 30 and 90 s; sorted, 30, 40, 90, so the middle one is 40. A mean would
        // give about 53.
        QTest::newRow("odd count: the middle gap")
            << secondsAfter(sitting, {0, 40, 70, 160}) << std::optional<double>(40);
        // Gaps of 20, 30, 50 and 80 s: the middle two are 30 and 50, and halfway between them is
        // 40. A mean would give 45.
        QTest::newRow("even count: between the middle two")
            << secondsAfter(sitting, {0, 20, 50, 100, 180}) << std::optional<double>(40);
        // The times of the odd-count row, shuffled. Subtracting neighbours as listed would give
        // negative gaps, so they have to be sorted first.
        QTest::newRow("order does not matter")
            << secondsAfter(sitting, {160, 0, 70, 40}) << std::optional<double>(40);
        QTest::newRow("a break between sittings is no gap")
            << secondsAfter(sitting, {0, 30, 30 + 16 * 60, 30 + 16 * 60 + 30}) << std::optional<double>(30);
        // The limit is inclusive: 900 s is still a gap within one sitting.
        QTest::newRow("a gap of exactly 15 minutes counts")
            << secondsAfter(sitting, {0, 15 * 60}) << std::optional<double>(15 * 60);
        QTest::newRow("at the same moment: no gap") << secondsAfter(sitting, {0, 0}) << std::optional<double>();
        // Only the recent pair's 90 s may count. If the old pair's 600 s came in too, the result
        // would be 345.
        QTest::newRow("older than 30 days left out")
            << (secondsAfter(now.addDays(-31), {0, 600}) + secondsAfter(sitting, {0, 90}))
            << std::optional<double>(90);
        QTest::newRow("unreadable times left out")
            << (QList<QDateTime>{QDateTime()} + secondsAfter(sitting, {0, 45})) << std::optional<double>(45);
    }
    void pace()
    {
        QFETCH(QList<QDateTime>, practised);
        QFETCH(std::optional<double>, seconds);
        QCOMPARE(PracticePace::secondsPerItem(practised, now), seconds);
    }

    // The minutes are items times pace, rounded up: 5 × 70 s = 350 s gives 6, 12 × 30 s = 360 s
    // stays 6, and 2 × 3 s = 6 s is raised to 1. Without a pace each item counts as one minute.
    // Both nouns change with their number.
    void minutesAndWords_data()
    {
        QTest::addColumn<int>("due");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("one, no history") << 1 << std::optional<double>() << u"1 passage due — about 1 minute"_s;
        QTest::newRow("five, no history") << 5 << std::optional<double>() << u"5 passages due — about 5 minutes"_s;
        QTest::newRow("rounded up") << 5 << std::optional<double>(70) << u"5 passages due — about 6 minutes"_s;
        QTest::newRow("at least a minute") << 2 << std::optional<double>(3) << u"2 passages due — about 1 minute"_s;
        QTest::newRow("whole minutes stay") << 12 << std::optional<double>(30) << u"12 passages due — about 6 minutes"_s;
    }
    void minutesAndWords()
    {
        QFETCH(int, due);
        QFETCH(std::optional<double>, seconds);
        QFETCH(QString, text);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((ReminderFacts{due, seconds}.text()), text);
    }

    void timeParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time"); // invalid: refused
        QTest::newRow("08:00") << u"08:00"_s << QTime(8, 0);
        // The hour may have one digit, but the minutes need two, as "8:5" below shows.
        QTest::newRow("8:05") << u"8:05"_s << QTime(8, 5);
        QTest::newRow("23:59") << u"23:59"_s << QTime(23, 59);
        QTest::newRow("spaces around") << u" 07:30 "_s << QTime(7, 30);
        QTest::newRow("24:00") << u"24:00"_s << QTime();
        QTest::newRow("minutes 60") << u"12:60"_s << QTime();
        QTest::newRow("one minute digit") << u"8:5"_s << QTime();
        QTest::newRow("12-hour") << u"8:00 am"_s << QTime();
        QTest::newRow("seconds") << u"08:00:00"_s << QTime();
        QTest::newRow("empty") << QString() << QTime();
        QTest::newRow("words") << u"morning"_s << QTime();
    }
    void timeParsing()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        // A refusal comes back as an empty optional; `value_or` turns it into the invalid time
        // that the refused rows expect.
        QCOMPARE(DailyReminder::parseTime(text).value_or(QTime()), time);
    }

    // Off by default; a time that does not read is refused with the reason
    // and changes nothing; on, off and a new time reach the timer and are
    // kept for the user; a timer that fails leaves the setting as it was.
    void remindMeSetting()
    {
        StorageContainer::closeAll();
        // Preferences outlive a single object, so a time kept earlier would make the "off by
        // default" check fail.
        UserPreferences::setRemindAt(std::nullopt);
        // The container takes ownership of the fake; the reference is only for reading `applied`
        // and setting `failure`, and must not be used after `gi.reset()` at the end.
        auto &timer = static_cast<FakeReminderTimer &>(
            gi.registerSingleton<ReminderTimer>(std::make_unique<FakeReminderTimer>()));
        {
            DailyReminder setting;
            QVERIFY(!setting.on());
            QCOMPARE(setting.time(), u"08:00"_s);

            setting.setTime(u"25:00"_s);
            QCOMPARE(setting.problem(), QString::fromLatin1(DailyReminder::refusal));
            QCOMPARE(setting.time(), u"08:00"_s);
            QCOMPARE(setting.fieldText(), u"25:00"_s); // left to be corrected
            QVERIFY(timer.applied.isEmpty());

            setting.setTime(u"7:15"_s);
            QVERIFY(setting.problem().isEmpty());
            // The field is rewritten in the two-digit form once the time is accepted.
            QCOMPARE(setting.fieldText(), u"07:15"_s);
            QVERIFY(timer.applied.isEmpty()); // off: only shown
            QSignalSpy changes(&setting, &DailyReminder::changed);
            setting.setOn(true);
            // Switching on finishes later, not within `setOn`, so the check has to keep processing
            // events until it does.
            QTRY_VERIFY(setting.on());
            // Exactly one entry: neither the refused 25:00 nor the time typed while off was passed
            // on.
            QCOMPARE(timer.applied, (QList<std::optional<QTime>>{QTime(7, 15)}));
            QCOMPARE(UserPreferences::remindAt(), std::optional(QTime(7, 15)));

            setting.setTime(u"21:45"_s);
            QTRY_COMPARE(setting.time(), u"21:45"_s);
            QCOMPARE(timer.applied.last(), std::optional(QTime(21, 45)));
            QCOMPARE(UserPreferences::remindAt(), std::optional(QTime(21, 45)));
        }
        {
            DailyReminder again; // a later visit shows what was kept
            QVERIFY(again.on());
            QCOMPARE(again.time(), u"21:45"_s);

            // From here the fake reports this failure for what it is asked to do, and the text has
            // to reach the user through `problem()`.
            timer.failure = u"disk full"_s;
            again.setOn(false);
            QTRY_VERIFY(!again.problem().isEmpty());
            QVERIFY2(again.problem().contains(u"disk full"_s), qPrintable(again.problem()));
            QVERIFY(again.on());
            QCOMPARE(UserPreferences::remindAt(), std::optional(QTime(21, 45)));

            timer.failure.clear();
            again.setOn(false);
            QTRY_VERIFY(!again.on());
            // Turning off reaches the timer as an empty time.
            QCOMPARE(timer.applied.last(), std::optional<QTime>());
            QCOMPARE(UserPreferences::remindAt(), std::optional<QTime>());
            QVERIFY(again.problem().isEmpty());
        }
        // Done only after both settings objects have gone out of scope, so neither outlives the
        // timer it was using.
        gi.reset();
    }

    // The files as written read cleanly to systemd, with a program path that
    // needs quoting; the user's manager is told; turning off removes both.
    void timerFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A path with a space and a specifier sign, which the unit must quote.
        const QString programFolder = dir.filePath(u"my apps 100%"_s);
        QVERIFY(QDir().mkpath(programFolder));
        const QString program = programFolder + u"/kardia"_s;
        // A link to the real executable, because systemd-analyze also complains when the ExecStart
        // program is missing or not executable.
        QVERIFY(QFile::link(QStringLiteral(KARDIA_APP_PATH), program));
        // This folder doesn't exist yet; applying the timer has to create it.
        const QString units = dir.filePath(u"config/systemd/user"_s);
        const QString systemctl = recordingSystemctl(dir);
        SystemdReminderTimer timer(units, program, systemctl);

        blockingWait(timer.apply(QTime(8, 0)));
        const QString timerPath = units + u"/kardia-remind.timer"_s;
        const QString servicePath = units + u"/kardia-remind.service"_s;
        const QString timerText = readAll(timerPath);
        const QString serviceText = readAll(servicePath);
        // The line breaks at both ends pin the whole line, so a longer value or a commented-out
        // entry would not match.
        QVERIFY2(timerText.contains(u"\nOnCalendar=*-*-* 08:00:00\n"_s), qPrintable(timerText));
        // With this setting systemd catches up on a run missed while the computer was off.
        QVERIFY(timerText.contains(u"\nPersistent=true\n"_s));
        QVERIFY(timerText.contains(u"\nWantedBy=timers.target\n"_s));
        // The quotes keep the space inside one argument, and the percent sign is doubled because
        // systemd reads a single one as the start of a specifier.
        QVERIFY2(serviceText.contains(u"\nExecStart=\"%1/my apps 100%%/kardia\" --remind\n"_s.arg(dir.path())),
                 qPrintable(serviceText));
        QCOMPARE(verify({timerPath, servicePath}), QString());
        // The reload comes first, so that the manager has read the new files before it is told to
        // enable the timer.
        QCOMPARE(readAll(dir.filePath(u"calls"_s)),
                 u"--user daemon-reload\n--user enable --now kardia-remind.timer\n"_s);

        blockingWait(timer.apply(std::nullopt));
        QVERIFY(!QFile::exists(timerPath));
        QVERIFY(!QFile::exists(servicePath));
        // The record still holds the two calls from turning on, so only its end is compared.
        QVERIFY(readAll(dir.filePath(u"calls"_s))
                    .endsWith(u"--user disable --now kardia-remind.timer\n--user daemon-reload\n"_s));
    }

    // A timer file changed by hand is replaced only when the setting changes,
    // with a line saying so; one the app wrote is replaced silently. Without a
    // user manager the files stay, and a line says so.
    void timerEditedByHand()
    {
        QTemporaryDir dir;
        const QString units = dir.filePath(u"units"_s);
        // No such program exists at this path; `apply` must still complete and write the files.
        SystemdReminderTimer timer(units, QStringLiteral(KARDIA_APP_PATH), dir.filePath(u"no-systemctl"_s));
        LogCapture log;
        blockingWait(timer.apply(QTime(6, 30)));
        QVERIFY(log.has(u"reminder timer: %1 --user daemon-reload: there is no %1; the unit files stay"_s.arg(
            dir.filePath(u"no-systemctl"_s))));
        const QString timerPath = units + u"/kardia-remind.timer"_s;
        QVERIFY(QFile::exists(timerPath));

        blockingWait(timer.apply(QTime(6, 45)));
        // Checked before the hand edit below, since the captured log keeps growing and would
        // contain that message afterwards.
        QVERIFY(!log.hasStartingWith(u"reminder timer: "_s + timerPath + u" was edited by hand"_s));

        QString edited = readAll(timerPath);
        // If the written line ever changed form, nothing would be replaced here and the "edited by
        // hand" check below would fail.
        edited.replace(u"OnCalendar=*-*-* 06:45:00"_s, u"OnCalendar=Mon..Fri 06:45:00"_s);
        {
            QFile file(timerPath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file closes at the end of this block, so the edit is on disk before the next
            // `apply` looks at it.
            file.write(edited.toUtf8());
        }
        blockingWait(timer.apply(QTime(7, 0)));
        QVERIFY(log.has(u"reminder timer: %1 was edited by hand; the changed setting replaces it"_s.arg(timerPath)));
        QVERIFY(readAll(timerPath).contains(u"OnCalendar=*-*-* 07:00:00"_s));
        // The service was not touched, so the edit must be noticed per file and not for the pair.
        QVERIFY(!log.has(u"reminder timer: %1/kardia-remind.service was edited by hand; the changed setting replaces it"_s.arg(units)));

        // A systemctl that cannot reach a user manager.
        SystemdReminderTimer unmanaged(units, QStringLiteral(KARDIA_APP_PATH), u"false"_s);
        // `false` does start but exits with a failure, unlike the missing program above, so it
        // gets a different message; the new time is written all the same.
        blockingWait(unmanaged.apply(QTime(7, 5)));
        QVERIFY(log.hasStartingWith(u"reminder timer: false --user daemon-reload did not succeed"_s));
        QVERIFY(readAll(timerPath).contains(u"OnCalendar=*-*-* 07:05:00"_s));
    }
};

QTEST_MAIN(ReminderTest)
#include "reminder.test.moc"

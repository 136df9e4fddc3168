// `kardia --remind`, the real executable, on the test's own session bus with
// a notification service of the test's: what it counts from a state file
// written by the app's own store classes, once a day, without a bus, without
// a service, on a locked file; and "Practise now" starting the review in the
// window already open, and `kardia --review` starting it in a new one.
#include "notification_service.h"
#include "reminder_state.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace appprocess;

namespace {

constexpr qint64 userId = 4242;
const QString unreachable = u"http://127.0.0.1:9/"_s;
const QString practise = u"Practise now"_s;

// A computer where user 4242 is signed in and their state file keeps a
// list and a journal.
struct Reader
{
    Folders folders;

    bool make(int due, int fresh, int later, const QList<QDateTime> &practised = {})
    {
        if (!folders.make() || !reminderstate::signIn(folders.kardia(), userId))
            return false;
        const QDateTime now = QDateTime::currentDateTime();
        reminderstate::fill(folders.kardia(), userId, reminderstate::list(userId, due, fresh, later, now), practised);
        return true;
    }
    QString statePath() const { return folders.kardia() + u"/state-%1.sqlite"_s.arg(userId); }
    // The day the last reminder went out, as kept on this computer.
    QString sentDay() const
    {
        QFile file(folders.kardia() + u"/reminders.json"_s);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(QString::number(userId)).toString();
    }
};

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// Practices `gap` seconds apart, yesterday.
QList<QDateTime> sitting(int practices, int gap)
{
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    QList<QDateTime> times;
    for (int n = 0; n < practices; ++n)
        times.append(start.addSecs(qint64(n) * gap));
    return times;
}

QProcessEnvironment withoutSessionBus()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    env.remove(u"DISPLAY"_s); // no autolaunched bus either
    return env;
}

// A run of `kardia --remind` that ends on its own with status 0.
bool remindEnds(App &remind)
{
    return remind.finish() && remind.process().exitCode() == 0;
}

} // namespace

class RemindProcessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void counts_data()
    {
        QTest::addColumn<int>("due");
        QTest::addColumn<int>("fresh");
        QTest::addColumn<QList<QDateTime>>("practised");
        QTest::addColumn<QString>("body"); // empty: nothing shown
        QTest::newRow("nothing due") << 0 << 0 << sitting(4, 30) << QString();
        QTest::newRow("one due, no history") << 1 << 0 << QList<QDateTime>() << u"1 passage due — about 1 minute"_s;
        QTest::newRow("twelve due or new, 30 s each")
            << 8 << 4 << sitting(6, 30) << u"12 passages due — about 6 minutes"_s;
    }
    // One notification with the count and the user's pace, and the action
    // for both a click and the button; nothing at all when nothing is due.
    void counts()
    {
        QFETCH(int, due);
        QFETCH(int, fresh);
        QFETCH(QList<QDateTime>, practised);
        QFETCH(QString, body);
        Reader reader;
        QVERIFY(reader.make(due, fresh, 5, practised));
        NotificationService notifications;
        QVERIFY(notifications.start());

        App remind(reader.folders.dataHome(), reader.folders.runtime(), unreachable, {u"--remind"_s});
        if (body.isEmpty()) {
            QVERIFY2(remindEnds(remind), remind.err().constData());
            QVERIFY2(remind.err().contains("reminder: nothing due"), remind.err().constData());
            QCOMPARE(notifications.calls().size(), 0);
            QCOMPARE(reader.sentDay(), QString()); // a later run today may still remind
            return;
        }
        QVERIFY2(QTest::qWaitFor([&] { return !notifications.calls().isEmpty(); }, startMs), remind.err().constData());
        const NotificationService::Call call = notifications.calls().constFirst();
        QCOMPARE(call.appName, u"Kardia"_s);
        QCOMPARE(call.summary, u"Kardia"_s);
        QCOMPARE(call.body, body);
        QCOMPARE(call.actions, (QStringList{u"default"_s, practise, u"review"_s, practise}));
        QCOMPARE(call.hints.value(u"desktop-entry"_s).toString(), u"kardia"_s);
        // It waits for the answer, without a window system: no platform
        // plugin is loaded (there is no QGuiApplication). Dismissed, it ends.
        QCOMPARE(remind.process().state(), QProcess::Running);
        QFile maps(u"/proc/%1/maps"_s.arg(remind.process().processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt6DBus"));
        QVERIFY2(!mapped.contains("/platforms/libq"), mapped.constData());
        notifications.dismissLast();
        QVERIFY2(remindEnds(remind), remind.err().constData());
        QVERIFY(remind.err().contains("reminder: the notification was closed"));
        QCOMPARE(notifications.calls().size(), 1);
        QCOMPARE(reader.sentDay(), today());
    }

    void secondRunTheSameDaySendsNothing()
    {
        Reader reader;
        QVERIFY(reader.make(2, 0, 1));
        NotificationService notifications;
        QVERIFY(notifications.start());
        {
            App first(reader.folders.dataHome(), reader.folders.runtime(), unreachable, {u"--remind"_s});
            QVERIFY2(QTest::qWaitFor([&] { return !notifications.calls().isEmpty(); }, startMs), first.err().constData());
            notifications.dismissLast();
            QVERIFY(remindEnds(first));
        }
        App second(reader.folders.dataHome(), reader.folders.runtime(), unreachable, {u"--remind"_s});
        QVERIFY2(remindEnds(second), second.err().constData());
        QVERIFY2(second.err().contains("reminder: already sent today (" + today().toUtf8() + ")"), second.err().constData());
        QCOMPARE(notifications.calls().size(), 1);
    }

    // No session bus, then no notification service on it: a line, status 0,
    // and the day is not marked, so a run once the service is there reminds.
    void nowhereToSayIt()
    {
        Reader reader;
        QVERIFY(reader.make(3, 0, 0));
        {
            App noBus(reader.folders.dataHome(), reader.folders.runtime(), unreachable, {u"--remind"_s},
                      withoutSessionBus());
            QVERIFY2(remindEnds(noBus), noBus.err().constData());
            QVERIFY2(noBus.err().contains("reminder: no session bus"), noBus.err().constData());
        }
        {
            App noService(reader.folders.dataHome(), reader.folders.runtime(), unreachable, {u"--remind"_s});
            QVERIFY2(remindEnds(noService), noService.err().constData());
            QVERIFY2(noService.err().contains("reminder: no notification service on the session bus"),
                     noService.err().constData());
        }
        QCOMPARE(reader.sentDay(), QString());
        NotificationService notifications;
        QVERIFY(notifications.start());
        App later(reader.folders.dataHome(), reader.folders.runtime(), unreachable, {u"--remind"_s});
        QVERIFY2(QTest::qWaitFor([&] { return !notifications.calls().isEmpty(); }, startMs), later.err().constData());
        QCOMPARE(notifications.calls().constFirst().body, u"3 passages due — about 3 minutes"_s);
        notifications.dismissLast();
        QVERIFY(remindEnds(later));
    }

    // Another process holds the state file's lock throughout: the reminder
    // gives up after its wait with a line, sends nothing and writes nothing.
    void lockedStateFile()
    {
        Reader reader;
        QVERIFY(reader.make(2, 0, 0));
        NotificationService notifications;
        QVERIFY(notifications.start());
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"holder"_s);
            holder.setDatabaseName(reader.statePath());
            QVERIFY(holder.open());
            QSqlQuery query(holder);
            QVERIFY(query.exec(u"PRAGMA locking_mode = EXCLUSIVE"_s));
            QVERIFY(query.exec(u"BEGIN EXCLUSIVE"_s));
            QVERIFY(query.exec(u"UPDATE meta SET value = value WHERE key = 'user_id'"_s));

            App remind(reader.folders.dataHome(), reader.folders.runtime(), unreachable, {u"--remind"_s});
            QVERIFY2(remindEnds(remind), remind.err().constData());
            QVERIFY2(remind.err().contains("reminder: the state file is in use"), remind.err().constData());
            QCOMPARE(notifications.calls().size(), 0);
            QCOMPARE(reader.sentDay(), QString());
            QVERIFY(query.exec(u"ROLLBACK"_s));
            query.finish();
            holder.close();
        }
        QSqlDatabase::removeDatabase(u"holder"_s);
    }

    // "Practise now" with the window open: the reminder starts kardia
    // --review, which hands over to the window; it comes forward and starts
    // the review of the three items due.
    void practiseNowInTheOpenWindow()
    {
        Reader reader;
        QVERIFY(reader.make(3, 0, 2));
        NotificationService notifications;
        QVERIFY(notifications.start());
        App window(reader.folders.dataHome(), reader.folders.runtime(), unreachable);
        QVERIFY2(window.waitForOutput("first frame"), window.err().constData());

        App remind(reader.folders.dataHome(), reader.folders.runtime(), unreachable, {u"--remind"_s});
        QVERIFY2(QTest::qWaitFor([&] { return !notifications.calls().isEmpty(); }, startMs), remind.err().constData());
        notifications.invokeLast(u"review"_s);
        QVERIFY2(remindEnds(remind), remind.err().constData());
        QVERIFY2(remind.err().contains("reminder: Practise now: started "), remind.err().constData());

        QVERIFY2(window.waitForOutput("a later start asked for the window", true), window.err().constData());
        QVERIFY2(window.waitForOutput("review asked for: 3 due or new", true), window.err().constData());
        QVERIFY2(window.waitForOutput("going to: PracticeScreen", true), window.err().constData());
    }

    // `kardia --review` on its own opens the window and, once the kept list
    // has loaded, the review.
    void reviewOnTheCommandLine()
    {
        Reader reader;
        QVERIFY(reader.make(1, 1, 2));
        App window(reader.folders.dataHome(), reader.folders.runtime(), unreachable, {u"--review"_s});
        QVERIFY2(window.waitForOutput("review asked for: 2 due or new", true), window.err().constData());
        QVERIFY2(window.waitForOutput("going to: PracticeScreen", true), window.err().constData());
        QVERIFY(window.waitForOutput("first frame"));
    }
};

QTEST_GUILESS_MAIN(RemindProcessTest)
#include "remind_process.test.moc"

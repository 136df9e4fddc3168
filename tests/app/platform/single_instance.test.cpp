// One window per data folder, with the real kardia executable: a second
// start raises the first window and ends without opening the local store; a
// holder that does not answer ends the start too; the lock of a run that
// crashed is taken over.
#include "app_process.h"
#include "test_server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QNetworkCookie>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace {

using namespace appprocess;

// Signs `email` in on the server and stores the session where the app finds
// it at start-up, as a sign-in of an earlier run would have.
bool storeSession(TestServer &server, const QString &dataFolder, const QString &email)
{
    server.request("POST", QStringLiteral("user/emailAuthLink"),
                   QJsonDocument(QJsonObject{{QStringLiteral("email"), email}}).toJson());
    const auto reply = server.request("POST", QStringLiteral("user/authenticate"),
                                      QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                                                {QStringLiteral("token"), server.latestCode(email)}})
                                          .toJson());
    const QList<QByteArray> cookies = reply.headerValues("Set-Cookie");
    return reply.status == 200 && !cookies.isEmpty() && keepSession(dataFolder, reply.body, cookies.first());
}

// Runs one statement on a data folder's db.sqlite; the first column of the
// first row, or an invalid value.
QVariant queryCache(const QString &dataFolder, const QString &sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(dataFolder + QStringLiteral("/db.sqlite"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first run is signed in and has filled its cache; a second start on
    // its folder raises it and ends, leaving the cache as it was.
    void secondStartRaisesTheFirstWindow()
    {
        TestServer server;
        QVERIFY(server.start());
        Folders folders;
        QVERIFY(folders.make());
        QVERIFY(storeSession(server, folders.kardia(), QStringLiteral("twice@example.org")));
        const QString api = server.baseUrl().toString();

        App first(folders.dataHome(), folders.runtime(), api);
        QVERIFY2(first.waitForOutput("first frame"), first.err().constData());
        // The cache is rebuilt by the first statement of the run; then it is
        // the first run's, and a row of the test's marks it.
        QVERIFY(QTest::qWaitFor([&] { return queryCache(folders.kardia(), QStringLiteral("PRAGMA user_version")).toInt() > 0; },
                                startMs));
        QVERIFY(queryCache(folders.kardia(), QStringLiteral("INSERT INTO copyright (version, content) VALUES ('MARK', 'first run') RETURNING version"))
                    .isValid());
        const QString cache = folders.kardia() + QStringLiteral("/db.sqlite");
        const ino_t inode = inodeOf(cache);
        QVERIFY(inode != 0);

        QElapsedTimer clock;
        clock.start();
        App second(folders.dataHome(), folders.runtime(), api);
        QVERIFY(second.finish());
        qInfo("the second start ended after %lld ms", clock.elapsed());
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(second.err().contains("its window was raised"), second.err().constData());
        QVERIFY2(!second.err().contains("initDatabase"), second.err().constData());
        QVERIFY(!second.out().contains("first frame"));

        QVERIFY2(first.waitForOutput("a later start asked for the window", true), first.err().constData());
        QCOMPARE(first.process().state(), QProcess::Running);
        QCOMPARE(queryCache(folders.kardia(), QStringLiteral("SELECT content FROM copyright WHERE version = 'MARK'")).toString(),
                 QStringLiteral("first run"));
        QCOMPARE(inodeOf(cache), inode);
    }

    // A live process holds the lock but never answers: the start ends with
    // a line that says so, before it opens anything in the folder.
    void holderThatDoesNotAnswer()
    {
        Folders folders;
        QVERIFY(folders.make());
        QLockFile lock(folders.kardia() + QStringLiteral("/kardia.lock"));
        lock.setStaleLockTime(0);
        QVERIFY(lock.tryLock());

        App start(folders.dataHome(), folders.runtime(), QStringLiteral("http://127.0.0.1:9/"));
        QVERIFY(start.finish());
        QCOMPARE(start.process().exitCode(), 1);
        QVERIFY2(start.err().contains("is already running on " + folders.kardia().toUtf8()), start.err().constData());
        QVERIFY(start.err().contains("did not answer"));
        QVERIFY(!start.err().contains("initDatabase"));
        QVERIFY(!start.out().contains("first frame"));
        QVERIFY(!QFile::exists(folders.kardia() + QStringLiteral("/db.sqlite")));
    }

    // A run killed outright leaves its lock and socket behind; the next start
    // takes both over, and a start after it is handed to it.
    void lockOfARunThatCrashed()
    {
        Folders folders;
        QVERIFY(folders.make());
        const QString api = QStringLiteral("http://127.0.0.1:9/");
        {
            App crashed(folders.dataHome(), folders.runtime(), api);
            QVERIFY(crashed.waitForOutput("first frame"));
            crashed.process().kill();
            QVERIFY(crashed.process().waitForFinished());
        }
        QVERIFY(QFile::exists(folders.kardia() + QStringLiteral("/kardia.lock")));

        App next(folders.dataHome(), folders.runtime(), api);
        QVERIFY2(next.waitForOutput("first frame"), next.err().constData());
        QVERIFY(!next.err().contains("already running"));

        App later(folders.dataHome(), folders.runtime(), api);
        QVERIFY(later.finish());
        QCOMPARE(later.process().exitCode(), 0);
        QVERIFY(next.waitForOutput("a later start asked for the window", true));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance.test.moc"

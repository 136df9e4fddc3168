#include "test_server.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The data folder holds sign-in codes and sessions: the real server keeps
// it and everything in it to its own user, whatever the umask and whatever
// an earlier run left behind.
class ServerFilesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;

    static int modeOf(const QString &path)
    {
        struct stat status = {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return -1;
        return int(status.st_mode & 07777);
    }

    static void setMode(const QString &path, int mode)
    {
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }

    // Every file the server keeps: the database with its WAL and
    // shared-memory files, the outbox and the messages in it.
    static QStringList serverFiles(const QString &data)
    {
        const QDir dir(data);
        QStringList files;
        for (const char *name : {"server.sqlite", "server.sqlite-wal", "server.sqlite-shm"})
            files.append(dir.filePath(name));
        const QDir outbox(dir.filePath("outbox"));
        for (const auto &name : outbox.entryList(QDir::Files))
            files.append(outbox.filePath(name));
        return files;
    }

    // Starts the server on data, signs in (a database write and an outbox
    // message) and checks every mode while it runs.
    static void checkPrivate(TestServer &server, const QString &data)
    {
        QVERIFY(server.start(data));
        QVERIFY(server.signIn("ann@example.org").name().startsWith("token"));
        QCOMPARE(modeOf(data), 0700);
        QCOMPARE(modeOf(QDir(data).filePath("outbox")), 0700);
        const auto files = serverFiles(data);
        QVERIFY(files.size() >= 4);
        for (const auto &file : files)
            QVERIFY2(modeOf(file) == 0600, qPrintable(QString("%1 is %2").arg(file).arg(modeOf(file), 0, 8)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // A lax umask, as a shell or service manager may hand down.
        ::umask(0);
    }

    void newFolderIsPrivate()
    {
        TestServer server;
        const QString data = m_root.filePath("fresh/nested");
        checkPrivate(server, data);
    }

    void existingOpenFolderIsNarrowed()
    {
        const QString data = m_root.filePath("earlier");
        {
            TestServer server;
            QVERIFY(server.start(data));
            QVERIFY(server.signIn("bob@example.org").name().startsWith("token"));
            server.stop();
        }
        // As an older server or a careless copy left it.
        QFile stray(QDir(data).filePath("server.sqlite-shm"));
        QVERIFY(stray.open(QIODevice::Append));
        stray.close();
        setMode(data, 0755);
        setMode(QDir(data).filePath("outbox"), 0777);
        for (const auto &file : serverFiles(data))
            setMode(file, 0644);

        TestServer server;
        checkPrivate(server, data);
    }

    // Narrowing a folder such as /tmp, or someone else's, would break
    // others' use of it.
    void sharedOrForeignFolderIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("sticky, like /tmp") << 01777 << false << QByteArray("shared (sticky bit)");
        QTest::newRow("another user's") << 0755 << true << QByteArray("belongs to another user");
    }

    void sharedOrForeignFolderIsRefused()
    {
        QFETCH(int, mode);
        QFETCH(bool, foreign);
        QFETCH(QByteArray, reason);
        const QString data = m_root.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(data));
        setMode(data, mode);
        // Only root can hand a folder to someone else; CI runs as root.
        if (foreign && ::chown(QFile::encodeName(data).constData(), 65534, 65534) != 0)
            QSKIP("giving a folder to another user needs root");

        TestServer server;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("kardia-server did not start"));
        QVERIFY(!server.start(data));
        QVERIFY2(server.output().contains(reason), server.output().constData());
        // Left as it was: the server narrows only a folder it may own.
        QCOMPARE(modeOf(data), mode);
        QVERIFY(!QFile::exists(QDir(data).filePath("server.sqlite")));
    }
};

QTEST_GUILESS_MAIN(ServerFilesTest)
#include "tst_server_files.moc"

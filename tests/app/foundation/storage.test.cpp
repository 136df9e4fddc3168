/*
 * Checks that stored values survive process ends, kills, damaged files and a folder that cannot be
 * written. The executable plays two parts: main() either runs the tests or, given a --write
 * switch, acts as a child process that writes a container and so stands for another run of the
 * program. Parent and child meet only in the files below dir(), which both find through
 * XDG_DATA_HOME and the application name. init() gives each test an empty folder and an empty log.
 */
#include "globals/dev.global.h"
#include "storage/storage.container.h"
#include "storage/storage.service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Runs in a child process: writes key=value into a container and exits.
int writeAsChild(const QString &container, const QString &key, const QString &value)
{
    // The process ends right after this, so the write has to be flushed before returning or the
    // parent could find no value.
    StorageContainer::open(container)->write(key, value);
    StorageContainer::flush();
    return 0;
}

// What the looping writer stores with counter n: its length and letter
// follow n, so a file that mixes two writes does not pass for either.
QString payload(qint64 n)
{
    // For n = 1 this gives 8919 times 'b', for n = 2 16838 times 'c'. At n = 4 the product 31676
    // wraps to 1676, so the text is 2676 letters long. Lengths stay between 1000 and 30999, and
    // they jump up and down, so a shorter text often follows a longer one.
    return QString(1000 + int(n * 7919 % 30000), QChar(u'a' + int(n % 26)));
}

// Runs in a child process until it is killed: rewrites the container with
// a growing counter, each write waited for, so most of the time a write is
// on its way to the disk.
int writeUntilKilled(const QString &container)
{
    const auto box = StorageContainer::open(container);
    // Continues from the counter the killed predecessor left on disk. With no entry yet the value
    // converts to 0, and the first write stores n = 1.
    qint64 n = box->read(QStringLiteral("entry"))[QStringLiteral("n")].toInteger();
    for (bool first = true;; first = false) {
        ++n;
        box->write(QStringLiteral("entry"), QJsonObject{{QStringLiteral("n"), n}, {QStringLiteral("payload"), payload(n)}});
        StorageContainer::flush();
        // Reported once, after the first flush, so the parent kills only a child that has already
        // stored something. Output to a pipe is buffered, and without fflush the line would not
        // arrive while the loop runs.
        if (first) {
            std::fputs("writing\n", stdout);
            std::fflush(stdout);
        }
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one; callers compare the content, so
    // both fail their checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY leaves this helper only; the calling test goes on, with the failure
    // recorded.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class StorageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Lines the storage code logs during one test, filled by the sink set in init().
    QStringList m_log;

    // The last part of the path is the application name set in main(), so the two have to change
    // together.
    QString dir() const { return m_home.path() + QStringLiteral("/kardia"); }

private Q_SLOTS:
    void init()
    {
        // Containers are closed before the folder goes, so that none of them carries values from
        // the previous test into the next or writes them back later.
        StorageContainer::closeAll();
        QDir(dir()).removeRecursively();
        m_log.clear();
        devlog::setSink([this](const QString &line) { m_log << line; });
    }

    // The sink captures this object, so it is taken out again before the object can go away.
    void cleanup() { devlog::setSink({}); }

    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Has to be set before the first container is opened, or the tests would work on the real
        // data folder of the user.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }

    void writtenByOneProcessReadByTheNext()
    {
        QProcess child;
        // Taken from the running process, so it includes the XDG_DATA_HOME set above and the child
        // writes below the same temporary home.
        child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--write"), QStringLiteral("theme"), QStringLiteral("colour"),
                     QStringLiteral("blue")});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitCode(), 0);

        QCOMPARE(StorageContainer::open(QStringLiteral("theme"))->read(QStringLiteral("colour")).toString(),
                 QStringLiteral("blue"));
    }

    void filesAreOwnerOnly()
    {
        StorageContainer::open(QStringLiteral("user"))->write(QStringLiteral("cookie"), QStringLiteral("secret"));
        StorageContainer::flush();
        // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else, so the mask
        // leaves a bit standing if either may read, write or execute.
        QCOMPARE(QFile::permissions(dir() + QStringLiteral("/user.json")) & 0x0077, QFileDevice::Permissions());
        const auto folder = QFile::permissions(dir());
        QVERIFY(!(folder & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther)));
    }

    // The service's named containers work without an explicit init().
    void namedContainersOpenOnFirstUse()
    {
        // nullopt means that no choice was stored, which is different from a stored false.
        QCOMPARE(StorageService::theme().isDarkMode(), std::nullopt);
        StorageService::theme().isDarkModeWrite(true);
        QCOMPARE(StorageService::user().cookie(), std::nullopt);
        StorageService::user().cookieWrite(QStringLiteral("token=1"));
        StorageContainer::flush();
        // The match relies on compact JSON, with no blank after the colon.
        QVERIFY(readFile(dir() + QStringLiteral("/theme.json")).contains("\"isDarkMode\":true"));
        QVERIFY(readFile(dir() + QStringLiteral("/user.json")).contains("\"cookie\":\"token=1\""));
    }

    void rapidWritesEndWithTheLast()
    {
        auto box = StorageContainer::open(QStringLiteral("default"));
        for (int i = 0; i < 500; ++i)
            box->write(QStringLiteral("n"), i);
        // Removing a key that was never written must not disturb the writes around it.
        box->remove(QStringLiteral("gone"));
        box->write(QStringLiteral("last"), true);
        // There is no flush() here: closing alone has to bring the pending writes to disk. It also
        // drops the values in memory, so the next open() reads the file.
        StorageContainer::closeAll();

        const auto reread = StorageContainer::open(QStringLiteral("default"));
        QCOMPARE(reread->read(QStringLiteral("n")).toInt(), 499);
        QCOMPARE(reread->read(QStringLiteral("last")).toBool(), true);
        // No temporary file is left behind.
        QCOMPARE(QDir(dir()).entryList(QDir::Files), QStringList{QStringLiteral("default.json")});
    }

    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("{\"isDarkMode\": tr");
        // This is valid JSON, but a container needs an object at the top.
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        // The length is given because the first byte is zero, and without it the array would end
        // up empty.
        QTest::newRow("binary") << QByteArray("\x00\xff\x10", 3);
    }

    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(dir());
        const QString path = dir() + QStringLiteral("/theme.json");
        writeFile(path, content);

        auto box = StorageContainer::open(QStringLiteral("theme"));
        // The damaged file counts as an empty container, even in the truncated row where the key
        // can still be seen in the bytes.
        QVERIFY(!box->hasData(QStringLiteral("isDarkMode")));
        box->write(QStringLiteral("isDarkMode"), true);
        StorageContainer::flush();

        const QStringList aside = QDir(dir()).entryList({QStringLiteral("theme.json.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        // The copy set aside has to match byte for byte, so nothing is lost by the write that
        // creates the new theme.json.
        QCOMPARE(readFile(dir() + QLatin1Char('/') + aside.first()), content);
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_log.first().contains(QStringLiteral("could not be read")));
        QVERIFY(readFile(path).contains("\"isDarkMode\":true"));
    }

    // A writer killed at any moment leaves the old or the new container on
    // disk, each complete, never a torn mix or an empty file.
    void killedWriterLeavesOldOrNewFile()
    {
        const QString path = dir() + QStringLiteral("/default.json");
        constexpr int kills = 60;
        // The highest counter seen so far. The folder is not emptied between runs, so each child
        // goes on from the file the last one left.
        qint64 last = 0;
        int advanced = 0;
        for (int run = 0; run < kills; ++run) {
            QProcess child;
            child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-until-killed"), QStringLiteral("default")});
            // Waits for the child's "writing" line. From then on a complete file exists, and a
            // missing or empty one after the kill is a real failure.
            QVERIFY(child.waitForReadyRead(10000));
            // Between 1 and 29 milliseconds, so the kills land at different points of a write.
            QTest::qSleep(QRandomGenerator::global()->bounded(1, 30));
            child.kill(); // SIGKILL: no handler, no flush
            QVERIFY(child.waitForFinished(10000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            const QByteArray bytes = readFile(path);
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
            QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(),
                     qPrintable(QStringLiteral("run %1: %2 bytes, %3").arg(run).arg(bytes.size()).arg(error.errorString())));
            const QJsonObject entry = document[QStringLiteral("entry")].toObject();
            const qint64 n = entry[QStringLiteral("n")].toInteger();
            // The payload is computed again from the stored n. A file with n = 2 but the text of
            // write 1 would hold 8919 letters instead of 16838 and fail here.
            QVERIFY2(entry[QStringLiteral("payload")].toString() == payload(n), qPrintable(QStringLiteral("run %1").arg(run)));
            QVERIFY2(n >= last, "a write never goes back to an older one");
            advanced += n > last ? 1 : 0;
            last = n;
        }
        // Most runs got their writes through before the kill.
        QVERIFY(advanced > kills / 2);
    }

    // What killed writers left: removed when the container opens, unless a
    // write of another process may still be under way.
    void leftoversOfKilledWritersAreRemoved()
    {
        QDir().mkpath(dir());
        writeFile(dir() + QStringLiteral("/default.json"), "{\"kept\":true}");
        // Two old leftovers of this container, which must go, and three files that must stay: one
        // just written, one that belongs to another container and one set aside as unreadable.
        const QStringList names = {QStringLiteral("default.json.a1B2c3"), QStringLiteral("default.json.Zz9Yy8"),
                                   QStringLiteral("default.json.fresh1"), QStringLiteral("theme.json.a1B2c3"),
                                   QStringLiteral("default.json.unreadable-20240101T000000000")};
        for (const auto &name : names) {
            writeFile(dir() + QLatin1Char('/') + name, "{\"half");
            // Keeps its current modification time, so it looks like a write still under way.
            if (name == QStringLiteral("default.json.fresh1"))
                continue;
            QFile file(dir() + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Two minutes back, so age alone sets these files apart from the fresh one.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
        }

        QCOMPARE(StorageContainer::open(QStringLiteral("default"))->read(QStringLiteral("kept")).toBool(), true);
        QStringList left = QDir(dir()).entryList(QDir::Files);
        // The order of a directory listing is not relied on; the expected names below are in
        // sorted order.
        left.sort();
        QCOMPARE(left, QStringList({QStringLiteral("default.json"), QStringLiteral("default.json.fresh1"),
                                    QStringLiteral("default.json.unreadable-20240101T000000000"),
                                    QStringLiteral("theme.json.a1B2c3")}));
    }

    // The data folder's place is taken by a file, so nothing can be written.
    void unwritableFolderKeepsValuesInMemory()
    {
        writeFile(dir(), "not a folder");
        auto box = StorageContainer::open(QStringLiteral("theme"));
        box->write(QStringLiteral("isDarkMode"), true);
        StorageContainer::flush();

        QCOMPARE(box->read(QStringLiteral("isDarkMode")).toBool(), true);
        // The failed write is reported once, while the value stays readable from the open
        // container.
        QVERIFY(m_log.filter(QStringLiteral("cannot write")).size() == 1);
        QCOMPARE(readFile(dir()), QByteArray("not a folder"));
        // init() clears a folder, not a plain file of that name, so the file is removed here.
        QFile::remove(dir());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kardia"));
    // The child modes are picked before Qt Test sees the arguments, since it would reject the
    // switches as unknown. Five arguments are the program, the switch, the container, the key and
    // the value.
    if (argc == 5 && qstrcmp(argv[1], "--write") == 0)
        return writeAsChild(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]));
    if (argc == 3 && qstrcmp(argv[1], "--write-until-killed") == 0)
        return writeUntilKilled(QString::fromUtf8(argv[2]));
    StorageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "storage.test.moc"

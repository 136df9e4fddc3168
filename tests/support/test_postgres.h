#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A throw-away PostgreSQL cluster for a test: Debian's binaries, a data
// folder in a temporary directory, a free loopback port, password login over
// TCP for the role "kardia" and trust for the superuser on the folder's own
// socket. initdb refuses root, so as root the cluster runs as the package's
// "postgres" user.
//
//   TestPostgres postgres;
//   QVERIFY2(postgres.start(), qPrintable(postgres.errorString()));
//   const QString url = postgres.createDatabase("one");   // postgresql://kardia@127.0.0.1:PORT/one
//   qputenv("KARDIA_DATABASE_PASSWORD", postgres.password().toUtf8());
//
// The cluster is stopped and its folder removed with the object.
class TestPostgres
{
public:
    TestPostgres();
    ~TestPostgres();
    TestPostgres(const TestPostgres &) = delete;
    TestPostgres &operator=(const TestPostgres &) = delete;

    // Creates and starts the cluster. False, with errorString(), when the
    // binaries are missing or a step fails.
    bool start();
    QString errorString() const { return m_error; }

    // Stops the running cluster at once, or starts it again on the same port.
    bool stopServer();
    bool startServer();

    quint16 port() const { return m_port; }
    QString password() const { return m_password; }

    // A new empty database owned by "kardia"; its URL without a password.
    QString createDatabase(const QString &name);

    // Runs SQL as the superuser in the database and returns psql's
    // unaligned output, or an empty text (and errorString()) on failure.
    QString sql(const QString &database, const QString &statement);

    // Starts SQL as the superuser and returns at once; the statement runs
    // until it ends by itself or the process is killed.
    std::unique_ptr<QProcess> startSql(const QString &database, const QString &statement);

private:
    QStringList psqlArguments(const QString &database, const QString &statement) const;
    void startTool(QProcess &process, const QString &tool, const QStringList &arguments) const;
    bool psql(const QString &database, const QString &statement, QByteArray *output = nullptr);
    bool run(const QString &tool, const QStringList &arguments, QByteArray *output = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_binDir;
    QString m_runAs; // empty: this process's user
    QString m_password;
    quint16 m_port = 0;
    bool m_running = false;
    QString m_error;
};

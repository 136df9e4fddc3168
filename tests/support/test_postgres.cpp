/*
 * Runs a throwaway PostgreSQL cluster in a temporary folder. start() finds the binaries, creates
 * and starts the cluster and adds the kardia role that owns each database from createDatabase(),
 * so it must succeed first. Tools go through startTool(); run() waits for them and leaves the
 * reason for a failure in m_error, while startSql() hands back the process. SQL sent from here
 * uses the Unix socket in m_dir as the postgres superuser, without a password; the URLs from
 * createDatabase() use TCP, where one is demanded.
 */
#include "test_postgres.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int toolMilliseconds = 120000;

// The newest of Debian's versioned installations, e.g. /usr/lib/postgresql/15/bin.
QString findBinDir()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    auto versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric mode compares digit runs as numbers: 15 sorts ahead of 9, where plain text order
    // would put 9 first.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const auto &version : versions) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    return {};
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString randomHex()
{
    // Hex digits only, so the text fits between SQL quotes without escaping; leading zeros are not
    // padded, so it can be shorter than 32 characters.
    return QString::number(QRandomGenerator::system()->generate64(), 16)
        + QString::number(QRandomGenerator::system()->generate64(), 16);
}

} // namespace

TestPostgres::TestPostgres() = default;

// The body runs before m_dir is destroyed, so the stop comes before the data folder is removed.
TestPostgres::~TestPostgres()
{
    stopServer();
}

bool TestPostgres::start()
{
    m_binDir = findBinDir();
    if (m_binDir.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb); "
                                 "scripts/setup installs it");
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir->errorString();
        return false;
    }
    const QString pwFile = m_dir->filePath(QStringLiteral("superuser.pw"));
    {
        // The inner scope closes the file, which flushes the password out before initdb reads it.
        QFile file(pwFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(randomHex().toUtf8()) < 0) {
            m_error = QStringLiteral("cannot write ") + pwFile;
            return false;
        }
    }
    // PostgreSQL refuses to run as root, so the folder and password file go to the postgres user,
    // and m_runAs makes startTool() switch to it.
    if (geteuid() == 0) {
        const passwd *user = getpwnam("postgres");
        if (!user) {
            m_error = QStringLiteral("running as root, but there is no \"postgres\" user to run PostgreSQL");
            return false;
        }
        for (const auto &path : {m_dir->path(), pwFile}) {
            if (chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0) {
                m_error = QStringLiteral("cannot hand ") + path + QStringLiteral(" to postgres");
                return false;
            }
        }
        m_runAs = QStringLiteral("postgres");
    }
    if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("db")), QStringLiteral("-U"),
                                        QStringLiteral("postgres"), QStringLiteral("--auth-local=trust"),
                                        QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("--pwfile=") + pwFile,
                                        QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                                        QStringLiteral("--no-sync")}))
        return false;
    // Picked once and kept, so stopServer() followed by startServer() brings the cluster back at
    // the same address.
    m_port = freeLoopbackPort();
    if (m_port == 0 || !startServer())
        return false;
    m_password = randomHex();
    return psql(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE kardia LOGIN PASSWORD '%1'").arg(m_password));
}

bool TestPostgres::startServer()
{
    // fsync off: a test cluster need not survive a power cut.
    const QString settings = QStringLiteral("-p %1 -k %2 -h 127.0.0.1 -c fsync=off").arg(m_port).arg(m_dir->path());
    // pg_ctl waits at most 60 seconds for the server, half of toolMilliseconds, so it can report
    // its own failure before run() gives up.
    m_running = run(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("db")), QStringLiteral("-o"), settings,
                     QStringLiteral("-l"), m_dir->filePath(QStringLiteral("log")), QStringLiteral("-w"),
                     QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")});
    return m_running;
}

bool TestPostgres::stopServer()
{
    if (!m_running)
        return true;
    // Immediate mode skips the shutdown checkpoint, so the next start goes through recovery. A
    // failed stop leaves m_running true and can be tried again.
    m_running = !run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("db")),
                                                QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                                                QStringLiteral("stop")});
    return !m_running;
}

QString TestPostgres::createDatabase(const QString &name)
{
    // The name goes in unquoted, so it must be a plain lower-case identifier.
    if (!psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 OWNER kardia").arg(name)))
        return {};
    return QStringLiteral("postgresql://kardia@127.0.0.1:%1/%2").arg(m_port).arg(name);
}

QString TestPostgres::sql(const QString &database, const QString &statement)
{
    QByteArray output;
    if (!psql(database, statement, &output))
        return {};
    return QString::fromUtf8(output).trimmed();
}

std::unique_ptr<QProcess> TestPostgres::startSql(const QString &database, const QString &statement)
{
    auto process = std::make_unique<QProcess>();
    // Does not wait: the caller owns the process and has to check its exit itself; destroying it
    // while it runs kills it.
    startTool(*process, QStringLiteral("psql"), psqlArguments(database, statement));
    return process;
}

QStringList TestPostgres::psqlArguments(const QString &database, const QString &statement) const
{
    // A folder as host selects the socket inside it. Output is unaligned and without headers:
    // SELECT 1, 2 prints 1|2.
    return {QStringLiteral("-h"), m_dir->path(), QStringLiteral("-p"), QString::number(m_port),
            QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), database,
            QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
            QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), statement};
}

bool TestPostgres::psql(const QString &database, const QString &statement, QByteArray *output)
{
    return run(QStringLiteral("psql"), psqlArguments(database, statement), output);
}

void TestPostgres::startTool(QProcess &process, const QString &tool, const QStringList &arguments) const
{
    const QString program = m_binDir + QLatin1Char('/') + tool;
    // A folder every user may enter: the cluster's user may not read ours.
    process.setWorkingDirectory(m_dir->path());
    // The -- ends runuser's own options, so a tool's -D or -U is passed on to the tool.
    if (m_runAs.isEmpty())
        process.start(program, arguments);
    else
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), m_runAs, QStringLiteral("--"), program}
                                                     + arguments);
}

bool TestPostgres::run(const QString &tool, const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    startTool(process, tool, arguments);
    const bool finished = process.waitForFinished(toolMilliseconds);
    const QByteArray out = process.readAllStandardOutput();
    // waitForFinished() is also false when the program could not be started, and the exit code
    // counts only after a normal exit, hence three checks.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = tool + QStringLiteral(" failed: ") + process.errorString() + QLatin1Char('\n')
            + QString::fromLocal8Bit(out + process.readAllStandardError());
        if (!finished)
            process.kill();
        return false;
    }
    if (output)
        *output = out;
    return true;
}

#pragma once

// The real kardia executable as a child of the test, on a data folder of the
// test's own (define KARDIA_APP_PATH), and a session kept in that folder as
// a sign-in of an earlier run leaves it.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace appprocess {

constexpr int startMs = 60000; // a start on two busy cores, with room

// A kardia process on one data folder, offscreen; its output is kept.
class App
{
public:
    App(const QString &dataHome, const QString &runtimeDir, const QString &apiUrl, const QStringList &arguments = {},
        const QProcessEnvironment &base = QProcessEnvironment::systemEnvironment())
    {
        QProcessEnvironment env = base;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("KARDIA_API_URL"), apiUrl);
        env.insert(QStringLiteral("KARDIA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(KARDIA_APP_PATH), arguments);
    }
    ~App()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QProcess &process() { return m_process; }
    QByteArray out()
    {
        m_out += m_process.readAllStandardOutput();
        return m_out;
    }
    QByteArray err()
    {
        m_err += m_process.readAllStandardError();
        return m_err;
    }
    bool waitForOutput(const QByteArray &text, bool onStderr = false, int ms = startMs)
    {
        return QTest::qWaitFor([&] { return (onStderr ? err() : out()).contains(text); }, ms);
    }
    // Ends normally within `ms`; the events of the test go on meanwhile (a
    // service of the test's may have to answer the child).
    bool finish(int ms = startMs)
    {
        const bool ended = QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, ms);
        out();
        err();
        return ended && m_process.exitStatus() == QProcess::NormalExit;
    }

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

// A folder for one test: the data home and the runtime folder of its processes.
struct Folders
{
    QTemporaryDir root;
    QString dataHome() const { return root.filePath(QStringLiteral("data")); }
    QString runtime() const { return root.filePath(QStringLiteral("run")); }
    QString kardia() const { return dataHome() + QStringLiteral("/kardia"); }
    bool make() const
    {
        return root.isValid() && QDir().mkpath(kardia()) && QDir().mkpath(runtime())
            && QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// Keeps a signed-in user (the server's "user/authenticate" answer) and the
// session cookie in the data folder, as a sign-in of an earlier run would.
inline bool keepSession(const QString &dataFolder, const QByteArray &detail, const QByteArray &cookie)
{
    const QJsonObject user{
        {QStringLiteral("detail"), QString::fromUtf8(detail)},
        {QStringLiteral("cookie"), QString::fromUtf8(cookie)},
        {QStringLiteral("cookieExpires"),
         QDateTime::currentDateTime().addDays(30).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}};
    QFile file(dataFolder + QStringLiteral("/user.json"));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(user).toJson()) > 0;
}

} // namespace appprocess

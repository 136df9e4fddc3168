/*
 * Runs the server as a child process and speaks HTTP to it from the test. launch() starts the
 * process, and waitUntilListening() reads its printed output until the address appears; that
 * address is the base for request(), so both must have succeeded before a request is made.
 * signIn() goes through request() twice and in between reads the code from a message file under
 * the data folder. Printed output gathers in m_output from one launch to the next, whichever
 * method happens to read it.
 */
#include "test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QtDebug>

namespace {

constexpr int startMilliseconds = 30000;
constexpr int requestMilliseconds = 30000;

} // namespace

QList<QByteArray> TestServer::Reply::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

TestServer::TestServer()
{
    // One merged stream lets readAll() find the listening line whether it was printed to stdout or
    // stderr.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

TestServer::~TestServer()
{
    stop();
}

bool TestServer::start(const QString &dataDir)
{
    launch(dataDir);
    return waitUntilListening();
}

void TestServer::setExtraArguments(const QStringList &arguments)
{
    m_extraArguments = arguments;
}

int TestServer::exitCode() const
{
    return m_process.exitCode();
}

void TestServer::launch(const QString &dataDir)
{
    // A QProcess can run only one program at a time, so an earlier server has to end first.
    stop();
    if (dataDir.isEmpty()) {
        // Replacing the pointer removes the previous temporary folder. The other branch leaves
        // m_ownDir alone, which restart() needs: it passes the path of that same folder.
        m_ownDir = std::make_unique<QTemporaryDir>();
        m_dataDir = m_ownDir->path();
    } else {
        m_dataDir = dataDir;
    }
    // A listening line left from an earlier run would match at once and give a dead port.
    m_output.clear();
    // Port 0 lets the system pick a free port; the real number is known only from the printed
    // line.
    m_process.start(QStringLiteral(KARDIA_SERVER_PATH),
                    QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"),
                                m_dataDir}
                        + m_extraArguments);
}

bool TestServer::waitUntilListening()
{
    // The server prints "… listening on http://127.0.0.1:PORT/ …" once it accepts connections.
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+/)"));
    const QDeadlineTimer deadline(startMilliseconds);
    while (!deadline.hasExpired()) {
        // False means either a time-out or an ended process. Only the second breaks out here; the
        // first is left to the deadline, which covers the whole wait and not each read.
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())) && m_process.state() == QProcess::NotRunning)
            break;
        // The line may arrive in pieces, so the search covers everything gathered. The pattern's
        // closing slash keeps a half-read port such as ":40" of ":40123/" from matching.
        m_output += m_process.readAll();
        const auto match = listening.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_baseUrl = QUrl(match.captured(1));
            return true;
        }
    }
    qWarning().noquote() << "kardia-server did not start:" << m_process.errorString() << "\n" << m_output;
    stop();
    return false;
}

bool TestServer::restart()
{
    // The path is not empty after a first launch, so launch() reuses the folder. The port is
    // chosen anew, so baseUrl() has to be read again afterwards.
    const QString dataDir = m_dataDir;
    stop();
    return start(dataDir);
}

void TestServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // A server that ignores the polite request for 5 s is killed, so that the next launch
        // finds the process free.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Picks up the last words of an ended server, so output() still has them. A process that was
    // never started is not open and is not read.
    if (m_process.isOpen())
        m_output += m_process.readAll();
    m_baseUrl.clear();
}

QUrl TestServer::baseUrl() const
{
    return m_baseUrl;
}

QString TestServer::dataDir() const
{
    return m_dataDir;
}

QByteArray TestServer::output()
{
    if (m_process.isOpen())
        m_output += m_process.readAll();
    return m_output;
}

QString TestServer::latestCode(const QString &email) const
{
    // Outbox files are named so that they sort by the time they were written.
    QDir outbox(QDir(m_dataDir).filePath(QStringLiteral("outbox")));
    // Newest first, so the first message that fits ends the search.
    const auto names = outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name | QDir::Reversed);
    static const QRegularExpression codeLine(QStringLiteral("^X-Kardia-Code: (\\d{4})$"),
                                             QRegularExpression::MultilineOption);
    for (const auto &name : names) {
        QFile file(outbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString message = QString::fromUtf8(file.readAll());
        if (!message.startsWith(QStringLiteral("To: ") + email.trimmed().toLower() + QLatin1Char('\n')))
            continue;
        const auto match = codeLine.match(message);
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}

QNetworkCookie TestServer::signIn(const QString &email)
{
    const auto asked = request("POST", QStringLiteral("user/emailAuthLink"),
                               QJsonDocument(QJsonObject{{QStringLiteral("email"), email}}).toJson());
    // Read straight after the answer without waiting, so the message has to be in the outbox by
    // then.
    const QString code = latestCode(email);
    if (asked.status != 200 || code.isEmpty()) {
        qWarning() << "asking for a sign-in code failed:" << asked.status << asked.body;
        return QNetworkCookie();
    }
    const auto reply = request("POST", QStringLiteral("user/authenticate"),
                               QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                                         {QStringLiteral("token"), code}})
                                   .toJson());
    for (const auto &header : reply.headerValues("Set-Cookie")) {
        for (const auto &cookie : QNetworkCookie::parseCookies(header)) {
            if (cookie.name().startsWith("token"))
                return cookie;
        }
    }
    qWarning() << "signing in failed:" << reply.status << reply.body;
    return QNetworkCookie();
}

TestServer::Reply TestServer::request(const QByteArray &method, const QString &path, const QByteArray &body,
                                      const QNetworkCookie &cookie) const
{
    // A manager for each call starts with an empty cookie jar, so no session leaks from one
    // request into the next.
    QNetworkAccessManager network;
    QNetworkRequest request(m_baseUrl.resolved(QUrl(path)));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // loop.exec() below ends only with finished(); the time-out brings that about when the server
    // stays silent.
    request.setTransferTimeout(requestMilliseconds);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!cookie.name().isEmpty())
        request.setRawHeader("Cookie", cookie.toRawForm(QNetworkCookie::NameAndValueOnly));

    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    Reply result;
    // Without an answer the attribute is unset and toInt() gives 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    delete reply;
    return result;
}

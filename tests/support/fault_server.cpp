/*
 * Plays an HTTP server from a table of raw answers keyed by path. onConnection() wires each
 * accepted socket to readRequests(), which gathers bytes in m_pending, cuts out complete requests,
 * records them and writes the answer from m_answers or a 404. An empty entry parks the socket in
 * m_stalled until release() writes to it. The work is driven by socket signals, so an event loop
 * has to run, and listen() must come before baseUrl().
 */
#include "fault_server.h"

#include <QTcpSocket>

QByteArray FaultServer::Request::header(const QByteArray &name) const
{
    // The first match wins when a header repeats; a missing header and one with an empty value
    // both give an empty array.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// m_server is declared first and so destroyed last: a socket closing with it would otherwise reach
// m_pending after that is gone.
FaultServer::~FaultServer()
{
    // Open connections close with the server below; they must not call back.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

bool FaultServer::listen()
{
    connect(&m_server, &QTcpServer::newConnection, this, &FaultServer::onConnection);
    return m_server.listen(QHostAddress::LocalHost);
}

QUrl FaultServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

QUrl FaultServer::unreachableUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
}

QByteArray FaultServer::response(int status, const QByteArray &body, const Headers &headers)
{
    QByteArray raw = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
    for (const auto &[name, value] : headers)
        raw += name + ": " + value + "\r\n";
    raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return raw;
}

void FaultServer::answer(const QByteArray &path, const QByteArray &rawResponse)
{
    m_answers.insert(path, rawResponse);
}

void FaultServer::stall(const QByteArray &path)
{
    m_answers.insert(path, QByteArray());
}

void FaultServer::release(const QByteArray &path, const QByteArray &rawResponse)
{
    m_answers.insert(path, rawResponse);
    // The list is emptied first, so entries for other paths can be appended back while looping;
    // entries whose socket is gone drop out.
    for (const auto &[socket, waiting] : std::exchange(m_stalled, {})) {
        if (socket && waiting == path)
            socket->write(rawResponse);
        else if (socket)
            m_stalled.append({socket, waiting});
    }
}

void FaultServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

// Reads every complete request on the connection and answers each in turn.
void FaultServer::readRequests(QTcpSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        Request request{requestLine.value(0), requestLine.value(1).mid(1), {}, {}};
        qsizetype length = 0;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (request.headers.last().first.compare("content-length", Qt::CaseInsensitive) == 0)
                length = request.headers.last().second.toLongLong();
        }
        // The body may arrive in a later read: with a 50-byte head and Content-Length 5, nothing
        // is consumed until 50 + 4 + 5 = 59 bytes are there.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        // Bytes past this request stay for the next round, so several requests arriving in one
        // read are each handled.
        buffer.remove(0, headEnd + 4 + length);
        m_requests.append(request);

        // The exact path first, then the path without its query.
        auto scripted = m_answers.constFind(request.path);
        if (scripted == m_answers.cend())
            scripted = m_answers.constFind(request.path.left(request.path.indexOf('?')));
        const QByteArray raw = scripted != m_answers.cend() ? *scripted : response(404, "no such route");
        if (!raw.isEmpty())
            socket->write(raw);
        else
            m_stalled.append({socket, scripted.key()});
    }
}

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTcpServer>
#include <QUrl>
#include <utility>

// A scripted HTTP server on a loopback port for the answers the real server
// never gives: each path gets a canned raw response, or none at all (a
// stalled answer). It records every request it reads.
//
//   FaultServer server;
//   QVERIFY(server.listen());
//   server.answer("tag/get", FaultServer::response(500, "SqlClient timeout"));
//   server.stall("practice/Get");
class FaultServer : public QObject
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QByteArray path; // without the leading "/", query included
        Headers headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
    };

    ~FaultServer() override;

    bool listen();
    // "http://127.0.0.1:PORT/"
    QUrl baseUrl() const;
    // A loopback URL on which nothing listens.
    static QUrl unreachableUrl();

    // A raw HTTP/1.1 response with Content-Length; headers may repeat.
    static QByteArray response(int status, const QByteArray &body, const Headers &headers = {});
    // Paths without an answer get 404.
    void answer(const QByteArray &path, const QByteArray &rawResponse);
    void stall(const QByteArray &path);
    // Answers the requests stalled on `path` now, and later ones the same.
    void release(const QByteArray &path, const QByteArray &rawResponse);

    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void onConnection();
    void readRequests(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_answers; // an empty answer stalls
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<Request> m_requests;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_stalled; // with the path they wait on
};

#pragma once

#include <QByteArrayView>
#include <QSslServer>
#include <QTcpServer>

#include <functional>

// The listening sockets handed to QHttpServer. They prepare every
// connection before the HTTP server sees it:
// - QHttpServer 6.4 buffers a request of any size before a route sees it,
//   so each connection is watched, and a request that has sent clearly more
//   than the largest body we accept is answered 413 and no longer read; a
//   huge upload cannot fill the memory. Bodies just over the limit are
//   refused by the route layer with the same status.
// - QHttpServer writes the head and the body of an answer separately; with
//   Nagle's algorithm on, the body then waits for the client's delayed ACK
//   (some 40 ms), so it is switched off.
namespace Listener {

// The largest body of a request, unless its route allows more.
constexpr qsizetype maxBodyBytes = 1024 * 1024;

// The largest body a request may have, by its method and path ("POST",
// "/user/import"); none: maxBodyBytes for all.
using BodyLimit = std::function<qsizetype(QByteArrayView method, QByteArrayView path)>;

// What a refusal of a larger body says.
QString tooLargeReason(qsizetype limit);

// Call before anyone else connects to the socket.
void prepare(QTcpSocket *socket, const BodyLimit &bodyLimit);

// Monotonic nanoseconds at which the bytes being handled now arrived. The
// HTTP server handles a request straight from the read that completed it,
// after the listener has noted the time, so a handler's elapsed time since
// then is the request's time inside the server.
qint64 arrivalNanoseconds();
qint64 nowNanoseconds();

template<typename Base>
class Preparing : public Base
{
public:
    using Base::Base;

    void setBodyLimit(BodyLimit bodyLimit) { m_bodyLimit = std::move(bodyLimit); }

    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = Base::nextPendingConnection();
        if (socket)
            prepare(socket, m_bodyLimit);
        return socket;
    }

private:
    BodyLimit m_bodyLimit;
};

using Tcp = Preparing<QTcpServer>;
using Ssl = Preparing<QSslServer>;

} // namespace Listener

#pragma once

#include <QSslServer>
#include <QTcpServer>

// QHttpServer 6.4 buffers a request of any size before a route sees it.
// These listeners watch each connection and answer 413 and stop reading
// once a request has sent clearly more than the largest body we accept,
// so a huge upload cannot fill the memory. Bodies just over the limit are
// refused by the route layer with the same status.
namespace BodyLimit {

constexpr qsizetype maxBodyBytes = 1024 * 1024;

// Watches socket from now on; call before anyone else connects to it.
void watch(QTcpSocket *socket);

template<typename Base>
class Listener : public Base
{
public:
    using Base::Base;

    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = Base::nextPendingConnection();
        if (socket)
            watch(socket);
        return socket;
    }
};

using TcpListener = Listener<QTcpServer>;
using SslListener = Listener<QSslServer>;

} // namespace BodyLimit

#include "listener.h"

#include "error.answer.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace Listener {
namespace {

// Room for the request line and headers on top of the body.
constexpr qint64 headRoomBytes = 64 * 1024;

// How long a refused client may go on sending before we hang up on it.
constexpr int drainMilliseconds = 5000;

// Every socket lives on the HTTP server's thread.
qint64 lastArrival = 0;

const QElapsedTimer &clock()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started;
}

QByteArray tooLargeAnswer()
{
    return ErrorAnswer::raw(ErrorAnswer::Status::PayloadTooLarge, QByteArrayLiteral("Payload Too Large"),
                            QStringLiteral("the body is larger than 1 MiB"));
}

void refuse(QTcpSocket *socket)
{
    // Take the connection away from the HTTP server, answer, then keep
    // reading and dropping what still comes: closing with unread data
    // would reset the connection and the client might lose the answer.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    socket->readAll();
    socket->write(tooLargeAnswer());
    QTimer::singleShot(drainMilliseconds, socket, [socket] { socket->disconnectFromHost(); });
}

} // namespace

void prepare(QTcpSocket *socket)
{
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    // Bytes received since the last answer went out. The HTTP server reads
    // everything on each readyRead, so bytesAvailable() here is what is new.
    auto received = std::make_shared<qint64>(0);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received] {
        lastArrival = nowNanoseconds();
        *received += socket->bytesAvailable();
        if (*received > maxBodyBytes + headRoomBytes)
            refuse(socket);
    });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [received] { *received = 0; });
}

qint64 arrivalNanoseconds()
{
    return lastArrival;
}

qint64 nowNanoseconds()
{
    return clock().nsecsElapsed();
}

} // namespace Listener

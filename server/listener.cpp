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

QByteArray tooLargeAnswer(qsizetype limit)
{
    return ErrorAnswer::raw(ErrorAnswer::Status::PayloadTooLarge, QByteArrayLiteral("Payload Too Large"),
                            tooLargeReason(limit));
}

// The largest body of the request whose first bytes these are.
qsizetype limitOf(const QByteArray &start, const BodyLimit &bodyLimit)
{
    const qsizetype lineEnd = start.indexOf("\r\n");
    if (!bodyLimit || lineEnd < 0)
        return maxBodyBytes;
    const QList<QByteArray> words = start.left(lineEnd).split(' ');
    if (words.size() != 3)
        return maxBodyBytes;
    const QByteArray &target = words.at(1);
    const qsizetype query = target.indexOf('?');
    return bodyLimit(words.at(0), QByteArrayView(target).first(query < 0 ? target.size() : query));
}

void refuse(QTcpSocket *socket, qsizetype limit)
{
    // Take the connection away from the HTTP server, answer, then keep
    // reading and dropping what still comes: closing with unread data
    // would reset the connection and the client might lose the answer.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    socket->readAll();
    socket->write(tooLargeAnswer(limit));
    QTimer::singleShot(drainMilliseconds, socket, [socket] { socket->disconnectFromHost(); });
}

} // namespace

QString tooLargeReason(qsizetype limit)
{
    return QStringLiteral("the body is larger than %1 MiB").arg(limit / (1024 * 1024));
}

void prepare(QTcpSocket *socket, const BodyLimit &bodyLimit)
{
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    // Bytes received since the last answer went out. The HTTP server reads
    // everything on each readyRead, so bytesAvailable() here is what is new,
    // and the first of them start the request line, which says its limit.
    struct Request
    {
        qint64 received = 0;
        qsizetype limit = maxBodyBytes;
    };
    auto request = std::make_shared<Request>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, bodyLimit] {
        lastArrival = nowNanoseconds();
        if (request->received == 0)
            request->limit = limitOf(socket->peek(headRoomBytes), bodyLimit);
        request->received += socket->bytesAvailable();
        if (request->received > request->limit + headRoomBytes)
            refuse(socket, request->limit);
    });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [request] { request->received = 0; });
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

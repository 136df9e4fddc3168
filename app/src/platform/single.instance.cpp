#include "single.instance.h"

#include "globals/dev.global.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWindow>
#include <unistd.h>

namespace {

const QByteArray raiseRequest = QByteArrayLiteral("raise\n");
const QByteArray reviewRequest = QByteArrayLiteral("review\n");
const QByteArray raisedAnswer = QByteArrayLiteral("raised");

void log(const QString &message)
{
    d(QStringLiteral("single instance: ") + message);
}

// Serves one connection: a raise or review request is answered at once, on
// the listener's thread, and handed to the owner's thread.
void serve(QLocalSocket *socket, SingleInstance *owner)
{
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, owner] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > 64) // not one of ours
                socket->abort();
            return;
        }
        const QByteArray request = socket->readLine();
        if (request == raiseRequest || request == reviewRequest) {
            socket->write(raisedAnswer + '\n');
            socket->flush();
            const bool review = request == reviewRequest;
            QMetaObject::invokeMethod(
                owner,
                [owner, review] {
                    Q_EMIT owner->raiseRequested();
                    if (review)
                        Q_EMIT owner->reviewRequested();
                },
                Qt::QueuedConnection);
        }
        socket->disconnectFromServer();
    });
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(dataFolder))
{
    m_listenerThread.setObjectName(QStringLiteral("single instance"));
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: a start that finds the lock free finds
    // no socket of ours either.
    if (m_listenerThread.isRunning()) {
        // Closed on their own thread: their socket notifiers belong to it.
        QMetaObject::invokeMethod(
            m_listener, [listener = m_listener] { qDeleteAll(listener->children()); }, Qt::BlockingQueuedConnection);
        m_listenerThread.quit();
        m_listenerThread.wait();
    }
    delete m_listener;
    m_lock.reset();
}

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("kardia.lock"));
}

QString SingleInstance::socketName(const QString &dataFolder)
{
    const QString folder = QFileInfo(dataFolder).absoluteFilePath();
    const QByteArray key = QByteArray::number(qulonglong(::getuid())) + '\n' + QFile::encodeName(folder);
    const QString name = QStringLiteral("kardia-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    // The runtime folder is the user's own; the shared temporary folder is
    // the fallback, where the user id in the hash keeps users apart.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir(runtime).filePath(name);
    return name;
}

SingleInstance::Claim SingleInstance::claim(Ask ask, std::chrono::milliseconds wait)
{
    if (!QDir().mkpath(m_folder)) {
        log(QStringLiteral("cannot create the data folder %1").arg(m_folder));
        return Claim::failed;
    }
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Held for the whole run: only a holder that is gone makes it stale.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(wait);
    while (true) {
        if (m_lock->tryLock(0)) {
            if (!listen())
                log(QStringLiteral("cannot listen on %1; a later start cannot raise this window").arg(socketName(m_folder)));
            return Claim::held;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            log(QStringLiteral("cannot take the lock %1").arg(lockPath()));
            return Claim::failed;
        }
        // The holder may be starting (not listening yet) or ending (lock
        // about to go): ask again until the time is up.
        if (askHolder(ask, std::chrono::milliseconds(deadline.remainingTime()))) {
            log(QStringLiteral("Kardia is already running on %1; its window was raised").arg(m_folder));
            return Claim::handedOver;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    qint64 pid = 0;
    QString host;
    QString application;
    m_lock->getLockInfo(&pid, &host, &application);
    log(QStringLiteral("Kardia is already running on %1 (process %2) but did not answer; this start ends. "
                       "Close or end that process to start Kardia again.")
            .arg(m_folder)
            .arg(pid));
    return Claim::unanswered;
}

bool SingleInstance::listen()
{
    m_listener = new QObject;
    m_listener->moveToThread(&m_listenerThread);
    m_listenerThread.start();
    const QString name = socketName(m_folder);
    bool listening = false;
    QMetaObject::invokeMethod(
        m_listener,
        [this, name, &listening] {
            auto *server = new QLocalServer(m_listener);
            server->setSocketOptions(QLocalServer::UserAccessOption);
            // A socket left by a holder that crashed: ours now, as the lock is.
            QLocalServer::removeServer(name);
            listening = server->listen(name);
            QObject::connect(server, &QLocalServer::newConnection, server, [server, this] {
                while (QLocalSocket *socket = server->nextPendingConnection())
                    serve(socket, this);
            });
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

bool SingleInstance::askHolder(Ask ask, std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(std::max(wait, std::chrono::milliseconds(1)));
    const auto left = [&deadline] { return int(std::max<qint64>(1, deadline.remainingTime())); };
    QLocalSocket socket;
    socket.connectToServer(socketName(m_folder));
    if (!socket.waitForConnected(left()))
        return false;
    socket.write(ask == Ask::review ? reviewRequest : raiseRequest);
    if (!socket.waitForBytesWritten(left()))
        return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(left()))
            return false;
    }
    return socket.readLine().trimmed() == raisedAnswer;
}

void SingleInstance::raiseWindows()
{
    log(QStringLiteral("a later start asked for the window"));
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || window->transientParent())
            continue;
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
    }
}

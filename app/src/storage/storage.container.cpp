/*
 * Keeps each container's values in memory and mirrors them to its file. open() hands out one
 * shared instance per name, loaded on first request; each change then goes through
 * scheduleWrite(), which queues a snapshot of the whole object for a single background thread.
 * That thread gets its own copy of path and bytes, and shares only the generation counter with the
 * container. flush() waits for the queue, and closeAll() flushes before it forgets the instances.
 */
#include "storage.container.h"

#include "globals/dev.global.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThreadPool>

#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {


// The pool is created once and not destroyed at exit, and its thread does not expire when idle.
// Writes still queued at the end therefore need a flush().
QThreadPool &writeQueue()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1); // one thread: writes reach the disk in the order made
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// Holds a reference to each open container, so one stays loaded after its last user has let go,
// until closeAll().
QHash<QString, std::shared_ptr<StorageContainer>> &openContainers()
{
    static QHash<QString, std::shared_ptr<StorageContainer>> containers;
    return containers;
}

// On failure returns false with the reason in `error`; the old file is then untouched, and the
// temporary one is removed by its destructor.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QTemporaryFile tmp(path + QStringLiteral(".XXXXXX")); // created 0600
    if (!tmp.open()) {
        *error = tmp.errorString();
        return false;
    }
    // The bytes are synced before the rename; otherwise a power loss could leave the new name
    // pointing at data that never reached the disk.
    if (tmp.write(bytes) != bytes.size() || !tmp.flush() || ::fsync(tmp.handle()) != 0) {
        *error = tmp.errorString();
        return false;
    }
    // rename(2) replaces the old file in one step, so a crash leaves either
    // the old or the new container, never a half-written one.
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Only after the rename: the temporary name no longer belongs to this file, so there is
    // nothing left to remove under it.
    tmp.setAutoRemove(false);
    // The rename itself reaches the disk only with its folder.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// A process killed while writing leaves its temporary file behind: half a
// container, owner-only, of no use. Recent ones may belong to a write of
// another process still under way.
void removeLeftoverTemporaries(const QString &path)
{
    const QFileInfo target(path);
    // Six letters or digits and nothing more: "theme.json.aB3xYz" matches, while a copy set aside
    // as "theme.json.unreadable-" plus a time does not and is kept.
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QDir folder = target.absoluteDir();
    for (const QFileInfo &file : folder.entryInfoList({target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        if (temporary.match(file.fileName()).hasMatch() && file.lastModified().toUTC() < stale)
            QFile::remove(file.absoluteFilePath());
    }
}

} // namespace

StorageContainer::StorageContainer(QString name)
    : m_name(std::move(name))
{
}

std::shared_ptr<StorageContainer> StorageContainer::open(const QString &name)
{
    auto &containers = openContainers();
    // Two instances of one name would each write their own whole object and overwrite the other's
    // changes, so an open one is reused.
    if (auto it = containers.constFind(name); it != containers.cend())
        return *it;
    std::shared_ptr<StorageContainer> container(new StorageContainer(name));
    container->load();
    containers.insert(name, container);
    return container;
}

void StorageContainer::flush()
{
    writeQueue().waitForDone();
}

// Flushing first lets the next open() read the latest changes. A container still held elsewhere
// lives on, separate from the one loaded then.
void StorageContainer::closeAll()
{
    flush();
    openContainers().clear();
}

QString StorageContainer::filePath() const
{
    return documentsDirectory() + QLatin1Char('/') + m_name + QStringLiteral(".json");
}

// A missing file is a normal first start and leaves the container empty. An unreadable one is
// renamed first, since the next change would replace it.
void StorageContainer::load()
{
    const QString path = filePath();
    removeLeftoverTemporaries(path);
    QFile file(path);
    if (!file.exists())
        return;

    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            problem = error.errorString();
        else if (!doc.isObject())
            problem = QStringLiteral("not a JSON object");
        else
            m_values = doc.object();
    }
    if (problem.isEmpty())
        return;

    file.close();
    const QString aside = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    if (QFile::rename(path, aside)) {
        d(QStringLiteral("storage: %1 could not be read (%2); kept as %3, starting empty")
              .arg(path, problem, aside));
    } else {
        m_writable = false;
        d(QStringLiteral("storage: %1 could not be read (%2) nor moved aside; changes stay in memory")
              .arg(path, problem));
    }
}

void StorageContainer::write(const QString &key, const QJsonValue &value)
{
    m_values.insert(key, value);
    scheduleWrite();
}

void StorageContainer::remove(const QString &key)
{
    m_values.remove(key);
    scheduleWrite();
}

// The file stays, holding an empty object.
void StorageContainer::erase()
{
    m_values = {};
    scheduleWrite();
}

// Each call takes the next generation, and a job runs only if its number is still the newest. If
// three changes are queued before the thread gets to them, jobs 1 and 2 return and job 3 writes
// the state that includes all three. The counter is captured as a shared pointer, so a job may
// outlive its container.
void StorageContainer::scheduleWrite()
{
    if (!m_writable)
        return;
    const quint64 generation = ++*m_generation;
    // Only the newest snapshot needs to reach the disk; older queued ones skip.
    writeQueue().start([generationNow = m_generation, generation, path = filePath(),
                        bytes = QJsonDocument(m_values).toJson(QJsonDocument::Compact)] {
        if (*generationNow != generation)
            return;
        QString error;
        if (!writeAtomically(path, bytes, &error))
            d(QStringLiteral("storage: cannot write %1: %2").arg(path, error));
    });
}

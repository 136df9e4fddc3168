#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <atomic>
#include <memory>

// One named key-value container: a JSON object in memory, mirrored to
// "<name>.json" in the data folder. Reads are from memory; every change is
// written in the background through one ordered queue shared by all
// containers, to a temporary file that then replaces the old one.
class StorageContainer
{
public:
    // Loads the container from disk, or gives the one already open.
    static std::shared_ptr<StorageContainer> open(const QString &name);

    // Waits until every queued write has reached the disk.
    static void flush();
    // Forgets the open containers, so the next open() reads from disk again.
    static void closeAll();

    QString name() const { return m_name; }
    QString filePath() const;

    QJsonValue read(const QString &key) const { return m_values.value(key); }
    bool hasData(const QString &key) const { return m_values.contains(key); }
    void write(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    void erase();

private:
    explicit StorageContainer(QString name);
    void load();
    void scheduleWrite();

    QString m_name;
    QJsonObject m_values;
    // False when an unreadable file could not be moved aside: writing would
    // destroy it, so changes then stay in memory.
    bool m_writable = true;
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
};

#include "pending.signouts.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString entriesKey = QStringLiteral("sessions");
const QString urlKey = QStringLiteral("url");
const QString sessionKey = QStringLiteral("session");
} // namespace

PendingSignOuts::PendingSignOuts()
    : m_box(StorageContainer::open(QStringLiteral("pending-signout")))
{
}

QList<PendingSignOuts::Entry> PendingSignOuts::all() const
{
    QList<Entry> entries;
    for (const QJsonValue &value : m_box->read(entriesKey).toArray()) {
        const QJsonObject object = value.toObject();
        Entry entry{QUrl(object.value(urlKey).toString()), object.value(sessionKey).toString().toLatin1()};
        // A damaged entry can never be sent: skipped, and gone with the next change.
        if (entry.baseUrl.isValid() && !entry.baseUrl.isRelative() && entry.session.contains('='))
            entries.append(entry);
    }
    return entries;
}

void PendingSignOuts::add(const Entry &entry)
{
    QList<Entry> entries = all();
    if (!entries.contains(entry))
        entries.append(entry);
    store(entries);
    // On disk before the request goes: a run that ends during it still
    // finds the session at the next start.
    StorageContainer::flush();
}

void PendingSignOuts::remove(const Entry &entry)
{
    QList<Entry> entries = all();
    entries.removeAll(entry);
    store(entries);
}

void PendingSignOuts::store(const QList<Entry> &entries)
{
    if (entries.isEmpty()) {
        m_box->remove(entriesKey);
        return;
    }
    QJsonArray array;
    for (const Entry &entry : entries)
        array.append(QJsonObject{{urlKey, entry.baseUrl.toString()}, {sessionKey, QString::fromLatin1(entry.session)}});
    m_box->write(entriesKey, array);
}

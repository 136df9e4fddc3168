/*
 * Presents the outbox to the view as short texts, worked out on each call with nothing stored
 * here. Without a registered outbox it reports nothing waiting, and tryNow() does nothing.
 */
#include "sync.status.h"

#include "services/outbox.service.h"

SyncStatus::SyncStatus(QObject *parent)
    : QObject(parent)
{
    if (gi.isRegistered<OutboxService>())
        connect(&OutboxService::g(), &OutboxService::statusChanged, this, &SyncStatus::changed);
}

int SyncStatus::waiting() const
{
    return gi.isRegistered<OutboxService>() ? OutboxService::g().waiting() : 0;
}

bool SyncStatus::sending() const
{
    // A send under way with nothing waiting does not show as "Saving…".
    return gi.isRegistered<OutboxService>() && OutboxService::g().sending() && waiting() > 0;
}

QString SyncStatus::text() const
{
    if (sending())
        return tr("Saving…");
    const int n = waiting();
    if (n == 0)
        return {};
    return n == 1 ? tr("1 change waiting") : tr("%1 changes waiting").arg(n);
}

QString SyncStatus::details() const
{
    if (waiting() == 0)
        return {};
    return tr("Kept on this computer and sent to the server as soon as it can be reached.");
}

void SyncStatus::tryNow()
{
    if (gi.isRegistered<OutboxService>())
        OutboxService::g().sendNow();
}

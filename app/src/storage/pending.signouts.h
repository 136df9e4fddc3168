#pragma once

#include "storage.container.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <memory>

// Sessions signed out on this computer that the server has not yet ended:
// each the API base URL and the session cookie ("name=value"), nothing else.
// Kept in "pending-signout.json" in the data folder (owner-only, like every
// container), apart from the user's own files, so they outlive the user.
class PendingSignOuts
{
public:
    struct Entry
    {
        QUrl baseUrl;
        QByteArray session;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    PendingSignOuts();

    QList<Entry> all() const;
    void add(const Entry &entry);
    void remove(const Entry &entry);

private:
    void store(const QList<Entry> &entries);

    std::shared_ptr<StorageContainer> m_box;
};

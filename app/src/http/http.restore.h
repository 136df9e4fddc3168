#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <optional>

// An export file ("format": 1) given back to the server, which restores its
// list, schedules and history into the signed-in account.
class HttpRestore
{
public:
    struct Restored
    {
        qint64 items = 0; // entries newly put on the list
        qint64 events = 0; // practice events newly added
        QHash<qint64, qint64> itemIds; // the file's item id → this server's

        friend bool operator==(const Restored &, const Restored &) = default;
    };

    // What was restored; none when the request failed. A refusal throws
    // RequestRefused with the server's reason, an answer of another shape
    // JsonTypeError.
    static QCoro::Task<std::optional<Restored>> restore(QByteArray exportFile);
};

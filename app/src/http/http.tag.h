#pragma once

#include "db/tags.db.h"

#include <QCoroTask>
#include <QList>
#include <optional>

// The shared library's tags.
class HttpTag
{
public:
    // In the server's order; none when the server did not answer 2xx with a
    // readable list.
    static QCoro::Task<std::optional<QList<Tag>>> get();
};

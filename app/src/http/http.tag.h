#pragma once

#include "db/tags.db.h"

#include <QCoroTask>
#include <QList>

// The shared library's tags.
class HttpTag
{
public:
    // In the server's order; empty on any failure.
    static QCoro::Task<QList<Tag>> get();
};

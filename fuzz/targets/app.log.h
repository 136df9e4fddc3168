#pragma once

#include "globals/dev.global.h"

// The readers log what they refuse; the lines are formatted, then dropped.
inline void quietAppLog()
{
    devlog::setSink([](const QString &) {});
}

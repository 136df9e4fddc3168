#pragma once

#include "scripture.reference.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// Passages and copyright notices, cached in the local store for the run.
// Calls for the same key at the same time share one fetch.
class HttpScripture
{
public:
    // None when the server has no passage for it or answers no JSON passage.
    // A failing cache look-up or request reaches the caller.
    static QCoro::Task<std::optional<ScriptureReference>> get(QString version, QString reference);
    // None when unavailable or empty; never throws.
    static QCoro::Task<std::optional<QString>> getCopyright(QString version);

private:
    static QCoro::Task<std::optional<ScriptureReference>> _fetch(QString version, QString reference);
    static QCoro::Task<std::optional<QString>> _fetchCopyright(QString version);
};

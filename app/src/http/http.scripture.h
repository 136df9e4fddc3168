#pragma once

#include "scripture.reference.h"
#include "served.version.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <optional>
#include <stdexcept>

// The server could not be reached for a passage preview.
class PreviewOffline : public std::runtime_error
{
public:
    PreviewOffline() : std::runtime_error("the server cannot be reached") {}
};

// Passages and copyright notices, cached in the local store for the run.
// Calls for the same key at the same time share one fetch.
class HttpScripture
{
public:
    // None when the server has no passage for it or answers no JSON passage.
    // A failing cache look-up or request reaches the caller.
    static QCoro::Task<std::optional<ScriptureReference>> get(QString version, QString reference);
    // For a preview while choosing: the same, but an unreachable server
    // throws PreviewOffline instead of raising the app-wide alert.
    static QCoro::Task<std::optional<ScriptureReference>> preview(QString version, QString reference);
    // The versions the server serves; empty when it cannot say (no alert).
    static QCoro::Task<QList<ServedVersion>> versions();
    // None when unavailable or empty; never throws.
    static QCoro::Task<std::optional<QString>> getCopyright(QString version);

    // What the local store holds so far, read in one call.
    struct Cached
    {
        QHash<QString, ScriptureReference> passages; // by key(version, reference)
        QHash<QString, QString> notices;              // by version
        static QString key(const QString &version, const QString &reference);
    };
    static QCoro::Task<Cached> cached();

private:
    static QCoro::Task<std::optional<ScriptureReference>> _fetch(QString version, QString reference,
                                                                 bool preview = false);
    static QCoro::Task<std::optional<QString>> _fetchCopyright(QString version);
};

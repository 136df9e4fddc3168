#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Writes `bytes` as the whole file at `path`: into a temporary file beside it,
// renamed over it once complete, so a failure leaves no file, never half of
// one, and an older file there stays as it was. None when it was written;
// otherwise the reason in the system's words ("Permission denied").
std::optional<QString> writeWholeFile(const QString &path, const QByteArray &bytes);

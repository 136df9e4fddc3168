#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <source_location>

enum class DebugName { mk, http, nav, speakScreen };

QString debugNameText(DebugName n);

// The caller's position as trace text ("path/file.cpp:12:5 function"), so a log
// line can be labelled with the file it came from.
QString trace(std::source_location where = std::source_location::current());

// Writes one log line: ESC[32m[<local time>][<label>]ESC[0m <message>,
// through the logging category "kardia.<n>" (QT_LOGGING_RULES applies).
// A given trace wins over the category for the label.
void d(const QString &message, DebugName n = DebugName::mk,
       const std::optional<QString> &trace = std::nullopt);

// The base name without extension of the first source file named in the
// trace's first line; empty when it names none.
QString getLabel(const QString &trace);

namespace devlog {
// ISO local time with milliseconds, plus microseconds when they are not zero.
QString timeStamp(const QDateTime &local, int microsWithinMilli);
QString formatLine(const QString &message, const QString &label, const QString &timeStamp);
// Where lines go; stderr by default. Tests capture lines through it.
using Sink = std::function<void(const QString &line)>;
void setSink(Sink sink);
} // namespace devlog

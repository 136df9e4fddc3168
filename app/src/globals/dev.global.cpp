/*
 * Builds labelled, timestamped debug lines and sends each to one of two places. d() first asks the
 * category whether debug output is enabled, then picks the label, formats the line and passes it
 * to the installed sink. With no sink, the line goes through Qt logging, where messageHandler
 * recognises the category prefix and writes it to stderr. The sink is shared between threads under
 * sinkMutex, and the Qt handler is installed when the first line takes the Qt route.
 */
#include "dev.global.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

// One category per DebugName, so QT_LOGGING_RULES can silence "kardia.http"
// or "kardia.nav"; a traced line keeps its category and only changes label.
Q_LOGGING_CATEGORY(kardiaMk, "kardia.mk")
Q_LOGGING_CATEGORY(kardiaHttp, "kardia.http")
Q_LOGGING_CATEGORY(kardiaNav, "kardia.nav")
Q_LOGGING_CATEGORY(kardiaSpeakScreen, "kardia.speakScreen")

namespace {

// Guards currentSink, which setSink() may replace while another thread is in d().
QMutex sinkMutex;
devlog::Sink currentSink;
QtMessageHandler previousHandler = nullptr;

const QLoggingCategory &categoryOf(DebugName n)
{
    switch (n) {
    case DebugName::mk: return kardiaMk();
    case DebugName::http: return kardiaHttp();
    case DebugName::nav: return kardiaNav();
    case DebugName::speakScreen: return kardiaSpeakScreen();
    }
    return kardiaMk();
}

void writeToConsole(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Qt's default pattern would put the category before the line; our lines
// carry their own prefix, so they are written as they are. Other messages go
// on to the handler that was there before.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The 7 is the length of "kardia.". Only debug messages are taken here; a warning in the same
    // category still goes to the previous handler.
    if (type == QtDebugMsg && context.category && std::strncmp(context.category, "kardia.", 7) == 0) {
        writeToConsole(message);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

void installHandlerOnce()
{
    static std::once_flag once;
    // Installing twice would make previousHandler point at messageHandler itself, and forwarding a
    // message would then recurse without end.
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(messageHandler); });
}

} // namespace

QString debugNameText(DebugName n)
{
    switch (n) {
    case DebugName::mk: return QStringLiteral("mk");
    case DebugName::http: return QStringLiteral("http");
    case DebugName::nav: return QStringLiteral("nav");
    case DebugName::speakScreen: return QStringLiteral("speakScreen");
    }
    return QStringLiteral("mk");
}

QString trace(std::source_location where)
{
    return QStringLiteral("%1:%2:%3 %4")
        .arg(QString::fromUtf8(where.file_name()))
        .arg(where.line())
        .arg(where.column())
        .arg(QString::fromUtf8(where.function_name()));
}

QString getLabel(const QString &trace)
{
    // A path separator is outside the character class and a colon must follow the extension, so
    // "app/src/dev.global.cpp:12:5" matches "dev.global.cpp". Cutting at the last dot then leaves
    // "dev.global".
    static const QRegularExpression sourceFile(QStringLiteral("[A-Za-z._]+\\.(?:cpp|cc|h|hpp)(?=:)"));
    const QString firstLine = trace.section(QLatin1Char('\n'), 0, 0);
    const auto match = sourceFile.match(firstLine);
    if (!match.hasMatch())
        return {};
    QString file = match.captured(0);
    return file.left(file.lastIndexOf(QLatin1Char('.')));
}

void d(const QString &message, DebugName n, const std::optional<QString> &trace)
{
    const QLoggingCategory &category = categoryOf(n);
    if (!category.isDebugEnabled())
        return;
    // A trace that names no source file yields an empty label, so the category's name stands in
    // for it.
    QString label = trace ? getLabel(*trace) : QString();
    if (label.isEmpty())
        label = debugNameText(n);

    using namespace std::chrono;
    // The clock is read once and split: 5123456 microseconds become 5123 ms for the date and 456
    // for the extra digits.
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    const QString line = devlog::formatLine(message, label, devlog::timeStamp(now, int(micros % 1000)));

    {
        // The sink runs with the mutex held, so it must not call d() or setSink() itself: QMutex
        // is not recursive and would deadlock.
        QMutexLocker lock(&sinkMutex);
        if (currentSink) {
            currentSink(line);
            return;
        }
    }
    installHandlerOnce();
    // Without noquote() QDebug would quote the string and escape its colour codes.
    QMessageLogger().debug(category).noquote().nospace() << line;
}

namespace devlog {

QString timeStamp(const QDateTime &local, int microsWithinMilli)
{
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padded to three digits so they continue the milliseconds: 7 after ".123" gives ".123007".
    if (microsWithinMilli != 0)
        text += QStringLiteral("%1").arg(microsWithinMilli, 3, 10, QLatin1Char('0'));
    return text;
}

QString formatLine(const QString &message, const QString &label, const QString &timeStamp)
{
    // One arg() call with all three strings substitutes in a single pass, so a "%1" inside the
    // message stays as it is.
    return QStringLiteral("\x1b[32m[%1][%2]\x1b[0m %3").arg(timeStamp, label, message);
}

void setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex);
    currentSink = std::move(sink);
}

} // namespace devlog

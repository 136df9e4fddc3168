#pragma once

#include "globals/dev.global.h"

#include <QMutex>
#include <QStringList>

// Collects the messages of every log line written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        devlog::setSink([this](const QString &line) {
            QMutexLocker lock(&m_mutex);
            m_lines.append(line);
        });
    }
    ~LogCapture() { devlog::setSink({}); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Whole lines, colour codes and labels included.
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    // The message part of each line.
    QStringList messages() const
    {
        QStringList result;
        for (const QString &line : lines())
            result.append(line.section(QStringLiteral("\x1b[0m "), 1));
        return result;
    }
    bool has(const QString &message) const { return messages().contains(message); }
    bool hasStartingWith(const QString &prefix) const
    {
        const QStringList all = messages();
        return std::any_of(all.cbegin(), all.cend(), [&](const QString &m) { return m.startsWith(prefix); });
    }
    // The label of the first line with this message, or an empty text.
    QString labelOf(const QString &message) const
    {
        for (const QString &line : lines()) {
            if (line.section(QStringLiteral("\x1b[0m "), 1) == message)
                return line.section(QStringLiteral("]["), 1).section(QStringLiteral("]\x1b"), 0, 0);
        }
        return {};
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What an export file ("format": 1) holds, read before it is sent back to
// the server to restore, or why it is not one.
struct ExportSummary
{
    static constexpr qsizetype maxBytes = 64 * 1024 * 1024;

    qsizetype items = 0;
    qsizetype events = 0;
    QDateTime exportedAt; // invalid when the file does not say
    QString refusal;

    // "This export of 3 May 2025 holds 12 items and 340 practice events."
    QString text() const;

    static ExportSummary of(const QByteArray &bytes);
};

// "1 item", "12 items"; "1 practice event", "340 practice events".
QString itemCount(qint64 count);
QString eventCount(qint64 count);

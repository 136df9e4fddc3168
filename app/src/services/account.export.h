#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>

// Writes the signed-in user's account to a file the user chose, whole or not
// at all.
namespace AccountExport {

enum class Format { csv, json };

struct Outcome
{
    bool written = false;
    // "Exported 12 items to /path/file.csv", with what is missing from it;
    // or why nothing was written.
    QString message;
};

// "kardia-export-2026-12-18.csv"
QString suggestedFileName(Format format, const QDate &day);

// CSV: the list as it shows here (waiting changes on top), with the text of
// every passage, fetched from the server where this computer has none yet.
// JSON: the server's export, once what waits has been sent, with the
// recordings of this computer; it needs the server.
QCoro::Task<Outcome> write(Format format, QString filePath);

} // namespace AccountExport

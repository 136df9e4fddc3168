#pragma once

#include "navigation/screen.h"
#include "services/account.export.h"

#include <QCoroTask>
#include <QUrl>

// "Export…": the user picks CSV (a table for spreadsheets and other study
// tools) or JSON (the whole account, to import again), then a file; the view
// asks for the file with a save dialog that opens on `suggestedFile`.
class ExportScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    // "csv" or "json"; other values are ignored.
    Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY formatChanged)
    // The last folder exported to in this run, else the Documents folder,
    // with a name of today's date: kardia-export-2026-12-18.csv.
    Q_PROPERTY(QUrl suggestedFile READ suggestedFile NOTIFY suggestionChanged)
    Q_PROPERTY(QUrl folder READ folder NOTIFY suggestionChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters NOTIFY suggestionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last export's result line, or why it wrote nothing.
    Q_PROPERTY(QString result READ result NOTIFY outcomeChanged)
    Q_PROPERTY(QString error READ error NOTIFY outcomeChanged)

public:
    ExportScreen();

    QString format() const;
    void setFormat(const QString &format);
    QUrl suggestedFile() const;
    QUrl folder() const;
    QStringList nameFilters() const;
    bool busy() const { return m_busy; }
    QString result() const { return m_result; }
    QString error() const { return m_error; }

    // Writes the export to the chosen file (a local file URL); one at a time.
    Q_INVOKABLE void exportTo(const QUrl &file);

Q_SIGNALS:
    void formatChanged();
    void suggestionChanged();
    void busyChanged();
    void outcomeChanged();

private:
    QCoro::Task<> run(AccountExport::Format format, QString path);
    void setBusy(bool busy);
    void setOutcome(const AccountExport::Outcome &outcome);

    AccountExport::Format m_format = AccountExport::Format::csv;
    bool m_busy = false;
    QString m_result;
    QString m_error;
};

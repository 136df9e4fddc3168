#pragma once

#include "import.preview.model.h"
#include "import.rows.h"
#include "navigation/screen.h"

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>
#include <QVariantList>

// Brings a list in ("/importScreen"): a file (.txt, .csv, .tsv) or pasted
// text is read into a preview of every line; "Add N items" sends the lines
// that read in batches, with progress and a cancel that stops before the
// next batch. An export file (.json, "format": 1) is shown as a summary and
// restored whole by the server.
class ImportScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(ImportPreviewModel *preview READ preview CONSTANT)
    // The file's name or "Pasted text"; empty before anything is read.
    Q_PROPERTY(QString source READ source NOTIFY changed)
    // A file or text is being read.
    Q_PROPERTY(bool reading READ reading NOTIFY changed)
    // Why the input was refused whole; nothing of it can be added.
    Q_PROPERTY(QString refusal READ refusal NOTIFY changed)
    // "12 lines: 9 to add, 2 already on your list, 1 cannot be read"
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(int addableCount READ addableCount NOTIFY changed)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    // Passages that name no version take the one chosen here.
    Q_PROPERTY(bool needsVersion READ needsVersion NOTIFY changed)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY changed)
    Q_PROPERTY(QString versionCode READ versionCode NOTIFY changed)
    Q_PROPERTY(QVariantList servedVersions READ servedVersions NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
    Q_PROPERTY(bool cancelling READ cancelling NOTIFY changed)
    // Items sent so far and in all, while adding.
    Q_PROPERTY(int progressDone READ progressDone NOTIFY changed)
    Q_PROPERTY(int progressTotal READ progressTotal NOTIFY changed)
    // "Adding 500 of 1,000…"
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    // How the last add or restore ended: "Added 1,000 items.", "Lines
    // 501–1,000 were not added: …", "Restored 12 items and 340 practice events."
    Q_PROPERTY(QString result READ result NOTIFY changed)
    Q_PROPERTY(bool resultIsError READ resultIsError NOTIFY changed)
    // The input is an export file: its summary, and "Restore".
    Q_PROPERTY(bool isExport READ isExport NOTIFY changed)
    Q_PROPERTY(QString exportSummary READ exportSummary NOTIFY changed)
    Q_PROPERTY(bool restoring READ restoring NOTIFY changed)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY changed)

public:
    // Requests are at most this large; the server takes bodies up to 1 MiB.
    static constexpr qsizetype maxBatchBytes = 900 * 1024;

    ImportScreen();

    ImportPreviewModel *preview() { return &m_preview; }
    QString source() const { return m_source; }
    bool reading() const { return m_reading; }
    QString refusal() const { return m_refusal; }
    QString summary() const;
    int addableCount() const { return int(m_preview.addable().size()); }
    QString addLabel() const;
    bool canAdd() const { return addableCount() > 0 && !busy(); }
    bool needsVersion() const { return !isExport() && m_preview.needsVersion(); }
    QString languageCode() const { return m_languageCode; }
    QString versionCode() const { return m_preview.context().version; }
    QVariantList servedVersions() const { return m_servedVersions; }
    bool adding() const { return m_adding; }
    bool cancelling() const { return m_cancelling; }
    int progressDone() const { return m_progressDone; }
    int progressTotal() const { return m_progressTotal; }
    QString progressText() const;
    QString result() const { return m_result; }
    bool resultIsError() const { return m_resultIsError; }
    bool isExport() const { return !m_exportFile.isEmpty(); }
    QString exportSummary() const { return m_exportSummary; }
    bool restoring() const { return m_restoring; }
    bool canRestore() const { return isExport() && !busy(); }

    // A file the user chose; read here, never by the view.
    Q_INVOKABLE void openFile(const QUrl &url) { readFile(url); }
    Q_INVOKABLE void readText(const QString &text) { readPasted(text); }
    // The version picker's report.
    Q_INVOKABLE void _onTranslationChanged(const QString &languageCode, const QString &versionCode);
    Q_INVOKABLE void add() { addAll(); }
    // Stops before the next batch; what was added stays.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void restore() { restoreExport(); }

    // Done when the list and the served versions are known (tests wait on it).
    bool ready() const { return m_listKnown && m_versionsKnown; }

Q_SIGNALS:
    void changed();

private:
    bool busy() const { return m_reading || m_adding || m_restoring; }
    QCoro::Task<> readFile(QUrl url);
    QCoro::Task<> readPasted(QString text);
    QCoro::Task<> readBytes(QByteArray bytes, ImportFormat format, bool isExport);
    QCoro::Task<> addAll();
    QCoro::Task<> restoreExport();
    QCoro::Task<> loadList();
    QCoro::Task<> loadVersions();
    void startReading(const QString &source);
    void setResult(const QString &result, bool isError);
    // The server's reason as the end of a sentence; its "item 3: …" names
    // the line the item came from.
    QString reasonOf(const QString &refusal, const QList<int> &batch) const;

    ImportPreviewModel m_preview;
    QString m_source;
    bool m_reading = false;
    QString m_refusal;
    QString m_languageCode;
    QVariantList m_servedVersions;
    bool m_listKnown = false;
    bool m_versionsKnown = false;
    bool m_adding = false;
    bool m_cancelling = false;
    int m_progressDone = 0;
    int m_progressTotal = 0;
    QString m_result;
    bool m_resultIsError = false;
    QByteArray m_exportFile;
    QString m_exportSummary;
    bool m_restoring = false;
    int m_readGeneration = 0;
};

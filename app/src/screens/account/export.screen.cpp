/*
 * Holds the choices for an export and runs one at a time. Format and starting folder shape the
 * suggested file; exportTo() checks the chosen URL and passes it to run(), which awaits the write
 * and publishes the outcome. The last folder is shared by all screens of this process, while the
 * other state belongs to one screen.
 */
#include "export.screen.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Where the last export of this run went: the next one starts there.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

ExportScreen::ExportScreen()
    : Screen(QStringLiteral("account/ExportScreenView.qml"))
{
}

QString ExportScreen::format() const
{
    return m_format == AccountExport::Format::csv ? QStringLiteral("csv") : QStringLiteral("json");
}

void ExportScreen::setFormat(const QString &format)
{
    // An unknown value leaves `chosen` as it was, so it ends at the comparison below without a
    // signal.
    AccountExport::Format chosen = m_format;
    if (format == QLatin1String("csv"))
        chosen = AccountExport::Format::csv;
    else if (format == QLatin1String("json"))
        chosen = AccountExport::Format::json;
    if (chosen == m_format)
        return;
    // The suggestion signal also refreshes nameFilters, which follow the format.
    m_format = chosen;
    Q_EMIT formatChanged();
    Q_EMIT suggestionChanged();
}

QUrl ExportScreen::folder() const
{
    if (!lastFolder().isEmpty())
        return QUrl::fromLocalFile(lastFolder());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QUrl::fromLocalFile(QDir(documents).exists() ? documents : QDir::homePath());
}

QUrl ExportScreen::suggestedFile() const
{
    const QString name = AccountExport::suggestedFileName(m_format, QDate::currentDate());
    return QUrl::fromLocalFile(QDir(folder().toLocalFile()).filePath(name));
}

QStringList ExportScreen::nameFilters() const
{
    return {m_format == AccountExport::Format::csv ? tr("CSV table (*.csv)") : tr("JSON document (*.json)"),
            tr("All files (*)")};
}

void ExportScreen::exportTo(const QUrl &file)
{
    if (m_busy)
        return;
    if (!file.isLocalFile()) {
        setOutcome({false, tr("Choose a file on this computer.")});
        return;
    }
    run(m_format, file.toLocalFile());
}

QCoro::Task<> ExportScreen::run(AccountExport::Format format, QString path)
{
    const auto alive = guard();
    setBusy(true);
    setOutcome({});
    // Format and path are the coroutine's own copies, so a format chosen meanwhile does not affect
    // this export.
    const AccountExport::Outcome outcome = co_await AccountExport::write(format, path);
    // Kept before the `alive` test: the folder is not part of the screen and counts even when that
    // was closed meanwhile.
    if (outcome.written)
        lastFolder() = QFileInfo(path).absolutePath();
    if (!alive)
        co_return;
    setBusy(false);
    setOutcome(outcome);
    if (outcome.written)
        Q_EMIT suggestionChanged(); // the folder it went to is the next one's
}

void ExportScreen::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void ExportScreen::setOutcome(const AccountExport::Outcome &outcome)
{
    // Whichever text applies, the other is emptied, so an old error does not stand beside a new
    // result.
    m_result = outcome.written ? outcome.message : QString();
    m_error = outcome.written ? QString() : outcome.message;
    Q_EMIT outcomeChanged();
}

/*
 * Drives an import from reading a source to storing it. readFile() and readPasted() both go
 * through startReading() and then readBytes(), which parses off the window's thread and yields
 * either preview rows for addAll() or a checked export for restoreExport(). The preview depends on
 * the user's list and the served versions, which load separately and are merged into its context
 * as they arrive. Coroutines test a guard after waiting, before touching members, and a generation
 * number drops readings that a newer one has replaced.
 */
#include "import.screen.h"

#include "export.summary.h"
#include "globals/dev.global.h"
#include "http/http.client.h"
#include "http/http.item.h"
#include "http/http.restore.h"
#include "http/http.scripture.h"
#include "http/request.refused.h"
#include "import.batches.h"
#include "import.text.h"
#include "platform/paths.h"
#include "screens/item/item.edit.screen.h"
#include "services/kept.recordings.h"
#include "services/practice.service.h"
#include "services/user.settings.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// "Line 7 was" or "Lines 501–1,000 were".
QString linesText(int first, int last)
{
    if (first == last)
        return QStringLiteral("Line %1 was").arg(countText(first));
    return QStringLiteral("Lines %1\u2013%2 were").arg(countText(first), countText(last));
}

} // namespace

ImportScreen::ImportScreen()
    : Screen(QStringLiteral("import/ImportScreenView.qml"))
    , m_languageCode(ItemEditScreen::defaultLanguageCode)
{
    ImportPreviewModel::Context context;
    context.version = ItemEditScreen::defaultVersionCode;
    m_preview.setContext(context);
    if (gi.isRegistered<PracticeService>()) {
        // Lines already on the list are left out, as the list stands now.
        connect(&PracticeService::g(), &PracticeService::changed, this, [this] {
            // Adding changes the list batch by batch; addAll() reloads it once at the end instead.
            if (!m_adding)
                loadList();
        });
    }
    loadList();
    loadVersions();
}

QCoro::Task<> ImportScreen::loadList()
{
    // The screen may be closed while the list is fetched, so this is tested before any member is
    // used again.
    const auto alive = guard();
    QSet<QString> keys;
    if (gi.isRegistered<PracticeService>()) {
        try {
            for (const PracticeWithItemWithTags &entry : co_await PracticeService::g().getAll())
                keys.insert(ImportPreviewModel::listKey(entry.itemWithTags));
        } catch (const std::exception &error) {
            d(QStringLiteral("the practice list for the import failed: ") + QString::fromUtf8(error.what()));
        }
    }
    if (!alive)
        co_return;
    // Copied after the wait, not before, so a version chosen or served versions loaded in the
    // meantime are not overwritten.
    ImportPreviewModel::Context context = m_preview.context();
    context.onList = std::move(keys);
    m_preview.setContext(std::move(context));
    // Set even when the list could not be read; the key set is then empty and no line is marked as
    // already on the list.
    m_listKnown = true;
    Q_EMIT changed();
}

QCoro::Task<> ImportScreen::loadVersions()
{
    const auto alive = guard();
    const QList<ServedVersion> served = co_await HttpScripture::versions();
    if (!alive)
        co_return;
    ImportPreviewModel::Context context = m_preview.context();
    context.servedVersions.clear();
    for (const ServedVersion &version : served)
        context.servedVersions.append(version.code);
    m_servedVersions = servedVersionsList(served);
    m_preview.setContext(std::move(context));
    m_versionsKnown = true;
    Q_EMIT changed();
}

void ImportScreen::_onTranslationChanged(const QString &languageCode, const QString &versionCode)
{
    m_languageCode = languageCode;
    ImportPreviewModel::Context context = m_preview.context();
    // When only the language differs, the lines read the same, so the preview is not rebuilt.
    if (context.version == versionCode) {
        Q_EMIT changed();
        return;
    }
    context.version = versionCode;
    m_preview.setContext(std::move(context));
    Q_EMIT changed();
}

QString ImportScreen::summary() const
{
    const qsizetype lines = m_preview.rowCount();
    if (lines == 0)
        return {};
    using Status = ImportPreviewModel::Status;
    QStringList parts;
    // Leaves out zero counts, giving for example "5 lines: 3 to add, 1 repeated, 1 cannot be
    // read".
    const auto part = [&](qsizetype count, const QString &what) {
        if (count > 0)
            parts.append(countText(count) + u' ' + what);
    };
    part(addableCount(), QStringLiteral("to add"));
    part(m_preview.count(Status::added), QStringLiteral("added"));
    part(m_preview.count(Status::onList), QStringLiteral("already on your list"));
    part(m_preview.count(Status::repeated), QStringLiteral("repeated"));
    part(m_preview.count(Status::problem), QStringLiteral("cannot be read"));
    const QString count = lines == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(countText(lines));
    return count + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QString ImportScreen::addLabel() const
{
    const int count = addableCount();
    return count == 1 ? QStringLiteral("Add 1 item") : QStringLiteral("Add %1 items").arg(countText(count));
}

QString ImportScreen::progressText() const
{
    if (!m_adding)
        return {};
    if (m_cancelling)
        return QStringLiteral("Stopping after this batch\u2026");
    return QStringLiteral("Adding %1 of %2\u2026").arg(countText(m_progressSending), countText(m_progressTotal));
}

// Only raises a flag. addAll() looks at it before each batch, so one already sent is completed and
// its lines are marked as usual.
void ImportScreen::cancel()
{
    if (!m_adding || m_cancelling)
        return;
    m_cancelling = true;
    Q_EMIT changed();
}

void ImportScreen::setResult(const QString &result, bool isError)
{
    m_result = result;
    m_resultIsError = isError;
    Q_EMIT changed();
}

// Clears everything the previous source left, list and export alike, so the two kinds never show
// together. It has to run before readBytes(), which remembers the generation set here.
void ImportScreen::startReading(const QString &source)
{
    ++m_readGeneration;
    m_source = source;
    m_reading = true;
    m_refusal.clear();
    m_result.clear();
    m_exportFile.clear();
    m_exportSummary.clear();
    m_exportRecordings.clear();
    m_preview.setRows({});
    Q_EMIT changed();
}

QCoro::Task<> ImportScreen::readFile(QUrl url)
{
    if (m_adding || m_restoring)
        co_return;
    const QString path = url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    // A URL that is not a local file has an empty path and so no name; the URL itself is shown
    // instead.
    startReading(name.isEmpty() ? url.toDisplayString() : name);
    const bool isExport = name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
    QFile file(path);
    QByteArray bytes;
    if (!url.isLocalFile()) {
        m_refusal = QStringLiteral("Only a file on this computer can be opened.");
    } else if (!file.open(QIODevice::ReadOnly)) {
        m_refusal = QStringLiteral("The file could not be opened: %1.").arg(file.errorString());
    } else {
        // One byte more than a list or an export may hold says it is too large.
        bytes = file.read((isExport ? ExportSummary::maxBytes : ImportText::maxBytes) + 1);
        if (file.error() != QFileDevice::NoError)
            m_refusal = QStringLiteral("The file could not be read: %1.").arg(file.errorString());
    }
    // These refusals never reach readBytes(), so the reading state is ended here.
    if (!m_refusal.isEmpty()) {
        m_reading = false;
        Q_EMIT changed();
        co_return;
    }
    co_await readBytes(std::move(bytes), importFormatOf(name), isExport);
}

QCoro::Task<> ImportScreen::readPasted(QString text)
{
    if (m_adding || m_restoring)
        co_return;
    startReading(QStringLiteral("Pasted text"));
    // Pasted text has no file name to go by, so an opening brace marks it as an export.
    const bool isExport = text.trimmed().startsWith(u'{');
    co_await readBytes(text.toUtf8(), ImportFormat::detect, isExport);
}

QCoro::Task<> ImportScreen::readBytes(QByteArray bytes, ImportFormat format, bool isExport)
{
    const auto alive = guard();
    // If reading 4 is still running when reading 5 starts, 4 finds the numbers differ and returns
    // without touching the state, which by then belongs to 5.
    const int generation = m_readGeneration;
    // A list of thousands of lines is read off the window's thread. The
    // futures are named, not temporaries: GCC 12 destroys a lambda temporary
    // twice when it is part of a co_await expression.
    if (isExport) {
        // The lambda holds its own copy of the bytes, so the worker thread does not depend on this
        // coroutine or the screen.
        QFuture<ExportSummary> read = QtConcurrent::run([bytes] { return ExportSummary::of(bytes); });
        const ExportSummary summary = co_await read;
        if (!alive || generation != m_readGeneration)
            co_return;
        m_refusal = summary.refusal;
        if (m_refusal.isEmpty()) {
            // The bytes are kept as they were read, since restoreExport() sends this same data and
            // not the summary.
            m_exportFile = bytes;
            m_exportSummary = summary.text();
            m_exportRecordings = summary.recordings;
        }
    } else {
        QFuture<ImportReading> read = QtConcurrent::run([bytes, format] { return ImportReading::of(bytes, format); });
        const ImportReading reading = co_await read;
        if (!alive || generation != m_readGeneration)
            co_return;
        m_refusal = reading.refusal;
        // A source can be well-formed and still hold no rows; that is told as a refusal, not shown
        // as an empty preview.
        if (m_refusal.isEmpty() && reading.rows.isEmpty())
            m_refusal = QStringLiteral("There is nothing to add: no line holds a passage or a text.");
        m_preview.setRows(reading.rows);
    }
    m_reading = false;
    Q_EMIT changed();
}

QString ImportScreen::reasonOf(const QString &refusal, const QList<int> &batch) const
{
    static const QRegularExpression element(QStringLiteral("^item (\\d+): (.*)$"));
    const QRegularExpressionMatch match = element.match(refusal);
    // 0 stands for no usable number, as positions count from 1. With that or a number beyond the
    // batch, the server's text is shown unchanged.
    const int n = match.hasMatch() ? match.captured(1).toInt() : 0;
    QString reason = n < 1 || n > batch.size()
                         ? refusal
                         : QStringLiteral("line %1: %2").arg(countText(m_preview.lineAt(batch[n - 1])), match.captured(2));
    if (!reason.endsWith(u'.'))
        reason += u'.';
    return reason;
}

QCoro::Task<> ImportScreen::addAll()
{
    if (!canAdd() || !gi.isRegistered<PracticeService>())
        co_return;
    const auto alive = guard();
    // The row numbers stay valid through all the waits below because readFile() and readPasted()
    // refuse to start while m_adding is set.
    const QList<int> rows = m_preview.addable();
    QList<qsizetype> sizes;
    sizes.reserve(rows.size());
    // Measured in UTF-8 bytes, not characters, with one byte more per item as room for the
    // separator in the JSON list.
    for (const int row : rows)
        sizes.append(m_preview.itemAt(row).toJson().toUtf8().size() + 1);
    const QList<qsizetype> lengths = importBatchLengths(sizes, HttpItem::maxCreateMany, maxBatchBytes);
    m_adding = true;
    m_cancelling = false;
    m_progressDone = 0;
    m_progressTotal = int(rows.size());
    m_result.clear(); // shown once the first batch is on its way

    int added = 0;
    QString failure;
    qsizetype start = 0;
    for (const qsizetype length : lengths) {
        if (m_cancelling)
            break;
        // Batches are consecutive slices of rows: lengths 500, 500, 200 start at 0, 500 and 1000.
        const QList<int> batch = rows.mid(start, length);
        start += length;
        QList<ItemWithTags> items;
        items.reserve(batch.size());
        for (const int row : batch)
            items.append(m_preview.itemAt(row));
        // Includes the batch being sent, so with 500 of 1200 added and 500 on their way the
        // progress counts 1000.
        m_progressSending = added + int(batch.size());
        Q_EMIT changed();
        std::optional<QList<ItemWithTags>> stored;
        QString reason;
        try {
            stored = co_await PracticeService::g().createMany(std::move(items));
        } catch (const RequestRefused &refused) {
            reason = reasonOf(QString::fromUtf8(refused.what()), batch);
        } catch (const std::exception &error) {
            reason = QStringLiteral("the server's answer could not be read (%1).").arg(QString::fromUtf8(error.what()));
        }
        if (!alive)
            co_return;
        // Nothing stored and no reason means the call returned empty without throwing; whether the
        // server is reachable then picks the message.
        if (!stored) {
            if (reason.isEmpty()) {
                reason = httpClient().reachable()
                             ? QStringLiteral("the server did not store them. They are still here to add again.")
                             : QStringLiteral("the server could not be reached. They are still here: add them "
                                              "again once you are online.");
            }
            m_preview.markFailed(batch);
            failure = QStringLiteral("%1 not added: %2")
                          .arg(linesText(m_preview.lineAt(batch.first()), m_preview.lineAt(batch.last())), reason);
            // Later batches are not sent after a failure. Their lines stay ready and the failed
            // ones stay addable, so the next addAll() takes up both.
            break;
        }
        m_preview.markAdded(batch);
        added += int(batch.size());
        m_progressDone = added;
        Q_EMIT changed();
    }
    // Cancelling during the last batch leaves nothing undone, so it is reported as a normal
    // finish, not as stopped.
    const bool stopped = m_cancelling && failure.isEmpty() && added < rows.size();
    // Cleared before setResult(), whose signal makes the view read these flags again.
    m_adding = false;
    m_cancelling = false;
    if (!failure.isEmpty())
        setResult(failure, true);
    else if (stopped)
        setResult(QStringLiteral("Stopped: %1 of %2 added. The other lines are still here to add.")
                      .arg(countText(added), countText(rows.size())),
                  false);
    else
        setResult(QStringLiteral("Added %1.").arg(itemCount(added)), false);
    // Catches up with the list changes that were ignored while m_adding was set.
    loadList();
}

QCoro::Task<> ImportScreen::restoreExport()
{
    if (!canRestore())
        co_return;
    const auto alive = guard();
    m_restoring = true;
    // Removes the last message and also emits changed(), which announces that restoring has begun.
    setResult({}, false);
    std::optional<HttpRestore::Restored> restored;
    QString reason;
    try {
        restored = co_await HttpRestore::restore(m_exportFile);
    } catch (const RequestRefused &refused) {
        reason = QStringLiteral("Not restored: ") + refused.sentence();
    } catch (const std::exception &error) {
        reason = QStringLiteral("Not restored: the server's answer could not be read (%1).").arg(QString::fromUtf8(error.what()));
    }
    if (!alive)
        co_return;
    // Nothing was restored, so the export is kept and can be sent again.
    if (!restored) {
        m_restoring = false;
        if (reason.isEmpty()) {
            reason = httpClient().reachable()
                         ? QStringLiteral("The server did not restore the export. Try again later.")
                         : QStringLiteral("The server could not be reached, so nothing was restored. Try again once "
                                          "you are online.");
        }
        setResult(reason, true);
        co_return;
    }
    // Recordings the export names that are on this computer follow their
    // items to the ids they have here.
    QList<std::pair<qint64, QString>> recordings;
    const QDir folder(documentsDirectory());
    for (const auto &[itemId, file] : std::as_const(m_exportRecordings)) {
        // An item missing from the server's answer gives id 0 and its recording is passed over.
        if (const qint64 id = restored->itemIds.value(itemId))
            recordings.append({id, folder.filePath(file)});
    }
    // The server has restored the export by now, so trouble with local recordings is only logged
    // and does not turn the result into a failure.
    try {
        co_await KeptRecordings::adopt(std::move(recordings));
    } catch (const std::exception &error) {
        d(QStringLiteral("recordings not indexed: ") + QString::fromUtf8(error.what()));
    }
    // The export's settings are the account's when it had none yet.
    if (gi.isRegistered<UserSettings>())
        co_await UserSettings::g().refresh();
    if (gi.isRegistered<PracticeService>())
        co_await PracticeService::g().reload();
    // The steps since the last check use no members after waiting, so they run to the end even if
    // the screen is closed; only the result message needs the screen.
    if (!alive)
        co_return;
    m_restoring = false;
    if (restored->items == 0 && restored->events == 0)
        setResult(QStringLiteral("Nothing new to restore: everything in this export is in your account already."),
                  false);
    else
        setResult(QStringLiteral("Restored %1 and %2.").arg(itemCount(restored->items), eventCount(restored->events)),
                  false);
}

/*
 * Writes the account to one file in either of two formats and turns the result into a sentence for
 * the user. write() picks the way: CSV is built from the local list once its passages are
 * resolved, JSON from the server's document joined with this computer's recordings. Both gather
 * their input with co_await first, then compose and write in a QtConcurrent worker that has its
 * own captures. Failures found on the way come back as an Outcome with written false and a reason.
 */
#include "account.export.h"

#include "export.csv.h"
#include "export.json.h"
#include "helpers/whole.file.h"
#include "http/http.user.h"
#include "kept.recordings.h"
#include "outbox.service.h"
#include "platform/paths.h"
#include "practice.service.h"
#include "scripture/scripture.helper.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace {

QString exportedLine(int items, const QString &path)
{
    return items == 1 ? QStringLiteral("Exported 1 item to %1").arg(path)
                      : QStringLiteral("Exported %1 items to %2").arg(items).arg(path);
}

QString notWritten(const QString &path, const QString &reason)
{
    // Both texts go into one arg() call, so a "%2" inside the path stays as it is; chained calls
    // would replace it with the reason.
    return QStringLiteral("Could not write %1: %2").arg(path, reason);
}

// The list as it shows, its passages resolved where they can be.
QCoro::Task<QList<PracticeWithItemWithTags>> listWithTexts()
{
    if (!gi.isRegistered<PracticeService>())
        co_return QList<PracticeWithItemWithTags>();
    QList<PracticeWithItemWithTags> list = co_await PracticeService::g().getAll();
    // Positions in the list, kept in step with items: with passages lacking text at 1 and 3,
    // unresolved is {1, 3} and items[1] goes back to list[3]. This relies on resolveAll keeping
    // order and count.
    QList<qsizetype> unresolved;
    QList<ItemWithTags> items;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (ScriptureHelper::isScripture(list[i].itemWithTags) && !list[i].itemWithTags.scripture) {
            unresolved.append(i);
            items.append(list[i].itemWithTags);
        }
    }
    if (unresolved.isEmpty())
        co_return list;
    items = co_await ScriptureHelper::resolveAll(std::move(items));
    for (qsizetype n = 0; n < unresolved.size(); ++n)
        list[unresolved[n]].itemWithTags = items[n];
    co_return list;
}

QCoro::Task<AccountExport::Outcome> writeCsv(QString path)
{
    const QList<PracticeWithItemWithTags> list = co_await listWithTexts();
    // Taken once, so the whole table is written against one reading of the clock.
    const ScheduleClock clock = ScheduleClock::system();
    struct Written
    {
        int missingTexts;
        std::optional<QString> problem;
    };
    // Off this thread. Named, not made inside the co_await: there GCC 12
    // destroyed the lambda's captures twice.
    QFuture<Written> work = QtConcurrent::run([list, clock, path] {
        const ExportCsv::Table table = ExportCsv::write(list, clock);
        return Written{table.missingTexts, writeWholeFile(path, table.text)};
    });
    const Written written = co_await work;
    if (written.problem)
        co_return AccountExport::Outcome{false, notWritten(path, *written.problem)};
    QString line = exportedLine(int(list.size()), path);
    // Missing texts do not fail the export: the file is written and the line says how many are
    // lacking.
    if (written.missingTexts > 0)
        line += written.missingTexts == 1
            ? QStringLiteral("; the text of 1 passage could not be had")
            : QStringLiteral("; the texts of %1 passages could not be had").arg(written.missingTexts);
    co_return AccountExport::Outcome{true, line};
}

// Sends what waits, so the server's export holds it; the changes still
// waiting after that.
QCoro::Task<int> sendWaiting()
{
    if (!gi.isRegistered<OutboxService>())
        co_return 0;
    // A QPointer, since the service may be destroyed during either co_await; it then reads null
    // and the count is 0.
    const QPointer<OutboxService> outbox(&OutboxService::g());
    co_await outbox->ready();
    if (outbox && outbox->waiting() > 0)
        co_await outbox->sendNow();
    co_return outbox ? outbox->waiting() : 0;
}

QString serverFailure(const HttpResult &answer)
{
    // No contact is told apart from a refusal, and anything else gets the general advice to retry.
    if (answer.unreachable)
        return QStringLiteral("The server cannot be reached. The JSON export is the server's copy of your whole "
                              "account, so it needs the server; CSV works without it.");
    if (answer.refusal)
        return QStringLiteral("The server refused the export: %1").arg(*answer.refusal);
    return QStringLiteral("The server could not make the export now. Try again later.");
}

QCoro::Task<AccountExport::Outcome> writeJson(QString path)
{
    // Must come before exportAll(): a change sent later would be absent from the document the
    // server returns. What still waits afterwards does not stop the export, it is only counted for
    // the closing line.
    const int waiting = co_await sendWaiting();
    const HttpResult answer = co_await HttpUser::exportAll();
    if (!answer.data)
        co_return AccountExport::Outcome{false, serverFailure(answer)};
    const QList<Recording> index = co_await KeptRecordings::all();
    const QString dataFolder = documentsDirectory();
    struct Written
    {
        ExportJson::Composed composed;
        std::optional<QString> problem;
    };
    // Off this thread, and named, as for the CSV.
    QFuture<Written> work = QtConcurrent::run([document = answer.data->toUtf8(), index, dataFolder, path] {
        Written out{ExportJson::compose(document, ExportJson::recordings(index, dataFolder)), std::nullopt};
        // A composing problem skips the write, so the file at the path is left untouched and at
        // most one of the two problems is set.
        if (out.composed.problem.isEmpty())
            out.problem = writeWholeFile(path, out.composed.text);
        return out;
    });
    const Written written = co_await work;
    if (!written.composed.problem.isEmpty())
        co_return AccountExport::Outcome{false, QStringLiteral("Nothing was written: ") + written.composed.problem};
    if (written.problem)
        co_return AccountExport::Outcome{false, notWritten(path, *written.problem)};
    QString line = exportedLine(written.composed.items, path);
    if (waiting > 0)
        line += waiting == 1 ? QStringLiteral("; 1 change not yet on the server is not in it")
                             : QStringLiteral("; %1 changes not yet on the server are not in it").arg(waiting);
    co_return AccountExport::Outcome{true, line};
}

} // namespace

namespace AccountExport {

QString suggestedFileName(Format format, const QDate &day)
{
    return QStringLiteral("kardia-export-%1.%2")
        .arg(day.toString(Qt::ISODate), format == Format::csv ? QStringLiteral("csv") : QStringLiteral("json"));
}

// The path is taken by value, so the coroutine keeps its own copy while suspended and the caller's
// string may go.
QCoro::Task<Outcome> write(Format format, QString filePath)
{
    if (format == Format::csv)
        co_return co_await writeCsv(std::move(filePath));
    co_return co_await writeJson(std::move(filePath));
}

} // namespace AccountExport

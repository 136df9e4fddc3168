#include "practice.journal.h"

#include "db/journal.snapshot.h"
#include "db/practices.db.h"
#include "db/user.state.h"
#include "globals/dev.global.h"
#include "http/http.history.h"
#include "http/json.decode.h"
#include "outbox.service.h"

#include <memory>

namespace {

std::optional<PracticeChange> gradeOf(const OutboxEntry &entry)
{
    try {
        const Practice graded = Practice::fromJson(decodeJsonObject(entry.body));
        return PracticeChange(0, graded.itemId(), graded.schedule());
    } catch (const std::exception &error) {
        d(QStringLiteral("a waiting change the journal cannot read: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QList<PracticeChange> rowsOf(const QStringList &texts)
{
    QList<PracticeChange> rows;
    rows.reserve(texts.size());
    for (const QString &text : texts) {
        try {
            rows.append(PracticeChange::fromJson(decodeJsonObject(text)));
        } catch (const std::exception &error) {
            d(QStringLiteral("a kept journal row cannot be read: ") + QString::fromUtf8(error.what()));
        }
    }
    return rows;
}

} // namespace

void PracticeJournal::applyWaiting(QList<PracticeChange> &rows, const QList<OutboxEntry> &waiting)
{
    for (const OutboxEntry &entry : waiting) {
        const bool grade = entry.kind == QLatin1String("update");
        if (!grade && entry.kind != QLatin1String("undo"))
            continue;
        const std::optional<PracticeChange> row = gradeOf(entry);
        if (!row)
            continue;
        if (grade) {
            rows.append(*row);
            continue;
        }
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            if (rows[i].itemId() == row->itemId() && rows[i].schedule().lastChange == row->schedule().lastChange) {
                rows.removeAt(i);
                break;
            }
        }
    }
}

QCoro::Task<PracticeJournal> PracticeJournal::load()
{
    PracticeJournal journal;
    PracticeHistory fetched = co_await HttpHistory::get();
    const std::shared_ptr<UserState> state =
        gi.isRegistered<OutboxService>() ? OutboxService::g().heldState() : nullptr;
    journal.complete = fetched.complete;
    journal.rows = std::move(fetched.rows);
    try {
        if (state && journal.complete) {
            QStringList texts;
            texts.reserve(journal.rows.size());
            for (const PracticeChange &row : std::as_const(journal.rows))
                texts.append(row.toJson());
            co_await JournalSnapshot(*state).replace(QDateTime::currentDateTimeUtc(), std::move(texts));
        } else if (state) {
            // A part that loaded is shown only when no whole copy is kept.
            if (auto kept = co_await JournalSnapshot(*state).load()) {
                journal.rows = rowsOf(kept->rows);
                journal.keptAt = kept->taken;
            }
        }
        if (state)
            applyWaiting(journal.rows, co_await OutboxService::g().pending());
    } catch (const std::exception &error) {
        d(QStringLiteral("the kept journal is not used: ") + QString::fromUtf8(error.what()));
    }
    co_return journal;
}

/*
 * Loads the journal of graded practices page by page and converts rows between JSON and
 * JournalRow. HttpHistory::get() follows each page's "next" mark, and rowsOf() and rowOf() read
 * the rows. toJson() writes the same keys that rowOf() reads, so a kept row can be read back.
 */
#include "http.history.h"

#include "globals/dev.global.h"
#include "http.helper.h"
#include "json.decode.h"
#include "row.json.h"

#include <QJsonDocument>

JournalRow PracticeHistory::rowOf(const QJsonObject &row)
{
    JournalRow read{row.value(QStringLiteral("eventId")).toString(), PracticeChange::fromJson(row), {}, {}};
    // What the mode saw only adds to a row: a part that cannot be read is left out.
    const double recall = row.value(QStringLiteral("recall")).toDouble(-1);
    // A missing or non-numeric recall reads as -1 and fails this test, as does 1.5; 0 and 1 are
    // valid.
    if (recall >= 0 && recall <= 1)
        read.recall = recall;
    try {
        read.detail = RecallDetail::fromJson(row.value(QStringLiteral("detail")));
    } catch (const std::exception &error) {
        d(QStringLiteral("a journal row's detail is left out: ") + QString::fromUtf8(error.what()));
    }
    return read;
}

QString PracticeHistory::toJson(const JournalRow &row)
{
    // The change's own JSON is parsed back into an object so that the extra keys stand beside its
    // fields.
    QJsonObject json = decodeJsonObject(row.change.toJson());
    if (!row.eventId.isEmpty())
        json.insert(QStringLiteral("eventId"), row.eventId);
    // Tests for presence, not value: a recall of 0 is written.
    if (row.recall)
        json.insert(QStringLiteral("recall"), *row.recall);
    if (!row.detail.isEmpty())
        json.insert(QStringLiteral("detail"), row.detail.toJson());
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

QList<JournalRow> PracticeHistory::rowsOf(const QJsonObject &page)
{
    QList<JournalRow> rows;
    const QJsonValue list = page.value(QStringLiteral("rows"));
    if (!list.isArray())
        throw JsonTypeError(QStringLiteral("a history page without \"rows\""));
    for (const QJsonValue &row : list.toArray())
        rows.append(rowOf(objectElement(row)));
    return rows;
}

QCoro::Task<PracticeHistory> HttpHistory::get()
{
    PracticeHistory history;
    QString after;
    for (;;) {
        const QString path = QStringLiteral("practice/History") + (after.isEmpty() ? QString() : QStringLiteral("?after=") + after);
        const HttpResult result = co_await HttpHelper().get(path);
        if (!result.data)
            co_return history;
        try {
            const QJsonObject page = decodeJsonObject(*result.data);
            // The page is read in full before it is appended, so one that throws adds no rows.
            history.rows.append(PracticeHistory::rowsOf(page));
            const QJsonValue next = page.value(QStringLiteral("next"));
            if (!next.isString() || next.toString().isEmpty()) {
                // Only an explicit JSON null marks the last page. A missing "next", an empty text
                // or a number also ends the loop, but leaves the history incomplete.
                history.complete = next.isNull();
                co_return history;
            }
            after = next.toString();
        } catch (const std::exception &error) {
            d(QStringLiteral("API did not return a history page for %1: %2")
                  .arg(path, QString::fromUtf8(error.what())),
              DebugName::http);
            co_return history;
        }
    }
}

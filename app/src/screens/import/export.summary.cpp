/*
 * Checks the bytes of an export and counts what it holds, without changing anything.
 * ExportSummary::of() tests size, JSON syntax, format number and the two lists in that order, and
 * the first failure returns a summary with only a refusal set. A caller therefore looks at refusal
 * first and uses text() when it is empty. The counting helpers keep the singular and plural
 * wording in one place.
 */
#include "export.summary.h"

#include "import.text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

ExportSummary refused(const QString &reason)
{
    ExportSummary summary;
    summary.refusal = reason;
    return summary;
}

} // namespace

QString itemCount(qint64 count)
{
    return count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(countText(count));
}

QString eventCount(qint64 count)
{
    return count == 1 ? QStringLiteral("1 practice event") : QStringLiteral("%1 practice events").arg(countText(count));
}

QString ExportSummary::text() const
{
    // The date is shown in local time, so an export written at 23:30 UTC carries the next day's
    // date two hours east. The C locale keeps the month name English, like the rest of the
    // sentence.
    const QString of = exportedAt.isValid()
                           ? QStringLiteral(" of ") + QLocale::c().toString(exportedAt.toLocalTime().date(), QStringLiteral("d MMMM yyyy"))
                           : QString();
    return QStringLiteral("This export%1 holds %2 and %3.").arg(of, itemCount(items), eventCount(events));
}

ExportSummary ExportSummary::of(const QByteArray &bytes)
{
    // Tested before parsing, so an oversized file costs no JSON work.
    if (bytes.size() > maxBytes)
        return refused(QStringLiteral("The file is larger than 64 MiB, the most an export to restore may be."));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(QStringLiteral("The file is not an export of Kardia: it is not JSON (%1 at byte %2).")
                           .arg(error.errorString(), countText(error.offset)));
    // For a document that is not an object this is an empty object, so the lookup is harmless and
    // the next check refuses it.
    const QJsonObject root = document.object();
    const QJsonValue format = root.value(QStringLiteral("format"));
    if (!document.isObject() || !format.isDouble())
        return refused(QStringLiteral("The file is not an export of Kardia: it names no \"format\"."));
    if (format.toDouble() != 1)
        return refused(QStringLiteral("The file is an export in format %1; this version of Kardia restores format 1.")
                           .arg(format.toDouble()));
    ExportSummary summary;
    // Pairs each list's name with the field that takes its length, so both go through the same
    // check. A missing list is refused like one of the wrong type, while an empty list counts 0.
    for (const auto &[name, count] : {std::pair(QStringLiteral("practices"), &summary.items),
                                      std::pair(QStringLiteral("events"), &summary.events)}) {
        const QJsonValue list = root.value(name);
        if (!list.isArray())
            return refused(QStringLiteral("The export is damaged: \"%1\" is not a list.").arg(name));
        *count = list.toArray().size();
    }
    // A missing or unreadable time leaves an invalid date and is no reason to refuse; text() then
    // leaves the date out.
    summary.exportedAt = QDateTime::fromString(root.value(QStringLiteral("exportedAt")).toString(), Qt::ISODateWithMs);
    return summary;
}

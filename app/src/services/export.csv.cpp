/*
 * Writes the practice list as CSV text. write() first works out the due states of all entries in
 * one pass, then builds one record per entry, and appendRecord() sends each cell through field()
 * for escaping. The text grows as a QString and becomes UTF-8 only at the end.
 */
#include "export.csv.h"

#include "due.state.h"
#include "scripture/scripture.helper.h"

namespace {

// The names stand in the same order as the cells write() puts in each record; a column added here
// needs its cell at the same place there.
const QStringList header{QStringLiteral("Title"),       QStringLiteral("Reference"), QStringLiteral("Version"),
                         QStringLiteral("Text"),        QStringLiteral("Tags"),      QStringLiteral("Due date"),
                         QStringLiteral("Interval"),    QStringLiteral("Repetitions"), QStringLiteral("Ease"),
                         QStringLiteral("Last practised")};

void appendRecord(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u',';
        out += ExportCsv::field(fields[i]);
    }
    out += QLatin1String("\r\n");
}

QString tagsOf(const ItemWithTags &itemWithTags)
{
    QStringList titles;
    titles.reserve(itemWithTags.tags.size());
    for (const Tag &tag : itemWithTags.tags)
        titles.append(tag.title());
    return titles.join(QLatin1String("; "));
}

} // namespace

namespace ExportCsv {

QString field(const QString &value)
{
    QString out = value;
    // Done before quoting, so the apostrophe ends up inside the quotes: =a,b becomes "'=a,b".
    // Numbers pass here as well, so a negative one gets an apostrophe too.
    if (!out.isEmpty() && QStringView(u"=+-@\t\r").contains(out.front()))
        out.prepend(u'\'');
    if (!out.contains(u',') && !out.contains(u'"') && !out.contains(u'\n') && !out.contains(u'\r'))
        return out;
    // Quotes are doubled before the outer pair is added, which must itself stay single.
    out.replace(u'"', QLatin1String("\"\""));
    return u'"' + out + u'"';
}

Table write(const QList<PracticeWithItemWithTags> &list, const ScheduleClock &clock)
{
    QList<Practice> practices;
    practices.reserve(list.size());
    for (const PracticeWithItemWithTags &entry : list)
        practices.append(entry.practice);
    // One state per entry in the same order, so states[i] below belongs to list[i].
    const QList<DueState> states = Due::statesOf(practices, clock);
    LocalDays days(clock.zone);

    Table table;
    QString out;
    appendRecord(out, header);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ItemWithTags &itemWithTags = list[i].itemWithTags;
        const Item &item = itemWithTags.item;
        const Schedule &schedule = list[i].practice.schedule();
        const bool passage = ScriptureHelper::isScripture(itemWithTags);
        // An unresolved passage's content is its version code, not its text.
        const bool missing = passage && !itemWithTags.scripture;
        // Counts entries whose text cell is left empty below, so the caller can tell how many
        // there are.
        table.missingTexts += missing ? 1 : 0;
        // Grade 0: never practised; its last change is when it was added.
        const std::optional<QDate> practised = schedule.grade > 0 ? days.dayOf(schedule.lastChange) : std::nullopt;
        appendRecord(out, {item.title(),
                           passage ? item.title() : QString(),
                           passage ? item.content() : QString(),
                           missing ? QString() : itemWithTags.content(),
                           tagsOf(itemWithTags),
                           states[i].dueDay.toString(Qt::ISODate),
                           QString::number(schedule.interval),
                           QString::number(schedule.repetition),
                           QString::number(schedule.ease),
                           practised ? practised->toString(Qt::ISODate) : QString()});
    }
    table.text = out.toUtf8();
    return table;
}

} // namespace ExportCsv

/*
 * Decides for each line of an import what item it becomes and whether it can be added. setRows()
 * and setContext() both end in refresh(), which rebuilds the entries not yet added through
 * entryOf() and then compares them by listKey() with the user's list and with earlier lines. The
 * import screen takes the row numbers from addable(), sends those items and reports back through
 * markAdded() or markFailed(). Added entries are frozen: later refreshes keep their item, outcome
 * and status.
 */
#include "import.preview.model.h"

#include "import.text.h"

#include <QDateTime>
#include <QHash>
#include <QMetaEnum>

#include <algorithm>

namespace {

QString tagCount(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 tag") : QStringLiteral("%1 tags").arg(count);
}

} // namespace

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case LineRole:
        return entry.row.line;
    case OutcomeRole:
        return entry.outcome;
    case NoteRole:
        return entry.note;
    case StatusRole:
        // Gives the enumerator's name, such as "onList", so renaming a Status value changes what
        // QML receives.
        return QString::fromLatin1(QMetaEnum::fromType<Status>().valueToKey(int(entry.status)));
    case DescriptionRole: {
        const QString line = QStringLiteral("line %1: %2").arg(countText(entry.row.line), entry.outcome);
        return entry.note.isEmpty() ? line : line + QStringLiteral(", ") + entry.note;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ImportPreviewModel::roleNames() const
{
    return {{LineRole, "line"},
            {OutcomeRole, "outcome"},
            {NoteRole, "note"},
            {StatusRole, "status"},
            {DescriptionRole, "description"}};
}

void ImportPreviewModel::setRows(QList<ImportRow> rows)
{
    QList<Entry> entries;
    entries.reserve(rows.size());
    // ready is only a starting value here; refresh() below works out the real status, outcome and
    // item.
    for (ImportRow &row : rows)
        entries.append({std::move(row), Status::ready, {}, {}, {}});
    resetRows(m_entries, std::move(entries));
    refresh();
}

void ImportPreviewModel::setContext(Context context)
{
    m_context = std::move(context);
    refresh();
}

// Reads one line against the context alone, without looking at other lines or the list; refresh()
// does that. The entry starts as a problem and becomes ready only at the end, so an early return
// leaves it unaddable.
ImportPreviewModel::Entry ImportPreviewModel::entryOf(const ImportRow &row) const
{
    Entry entry{row, Status::problem, row.problem, {}, {}};
    if (!row.readable())
        return entry;
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    QList<Tag> tags;
    if (row.reference) {
        const QString version = row.reference->version.isEmpty() ? m_context.version : row.reference->version;
        // An empty list means the served versions are not known yet, and any version passes until
        // setContext() brings them and the lines are read again.
        if (!m_context.servedVersions.isEmpty() && !m_context.servedVersions.contains(version, Qt::CaseInsensitive)) {
            entry.outcome = QStringLiteral("this server has no version called %1").arg(version);
            return entry;
        }
        const QString title = row.reference->text();
        entry.outcome = QStringLiteral("%1 (%2)").arg(title, version);
        entry.item.item = Item(0, title, version, now, 0);
        // Goes in first, so a passage carries this tag whatever the file says, and a "bible" among
        // the line's own tags is skipped below as a duplicate.
        tags.append(Tag(0, QStringLiteral("Bible"), now, 0, 0));
    } else {
        entry.outcome = u'\u201c' + row.title + u'\u201d';
        if (!row.tags.isEmpty())
            entry.outcome += QStringLiteral(" \u2014 ") + tagCount(row.tags.size());
        entry.item.item = Item(0, row.title, row.text, now, 0);
    }
    for (const QString &title : row.tags) {
        // Tags differing only in case count as one and the first spelling wins: "Grace", "grace"
        // gives the single tag "Grace".
        if (std::none_of(tags.cbegin(), tags.cend(), [&](const Tag &tag) {
                return tag.title().compare(title, Qt::CaseInsensitive) == 0;
            }))
            tags.append(Tag(0, title, now, 0, 0));
    }
    entry.item.tags = tags;
    entry.status = Status::ready;
    return entry;
}

// Brings all lines up to date in file order. The order matters, since a line can only repeat one
// above it.
void ImportPreviewModel::refresh()
{
    QHash<QString, int> firstLines;
    for (Entry &entry : m_entries) {
        if (entry.status != Status::added) {
            const bool failed = entry.status == Status::failed;
            entry = entryOf(entry.row);
            // entryOf() knows nothing of earlier attempts, so the failed mark is put back, but
            // only if the line can still be read under the new context.
            if (failed && entry.status == Status::ready)
                entry.status = Status::failed;
        }
        // A line that cannot be read has no item to compare, so it neither repeats another line
        // nor counts as a first occurrence.
        if (entry.status == Status::problem)
            continue;
        const QString key = listKey(entry.item);
        // Tested before onList: once the list is reloaded it holds the added items too, and their
        // lines should go on saying "added".
        if (entry.status == Status::added) {
            entry.note = QStringLiteral("added");
        } else if (m_context.onList.contains(key)) {
            // Also replaces failed, so a line whose item has since turned up on the list is no
            // longer offered again.
            entry.status = Status::onList;
            entry.note = QStringLiteral("already on your list");
        } else if (const auto first = firstLines.constFind(key); first != firstLines.cend()) {
            entry.status = Status::repeated;
            entry.note = QStringLiteral("same as line %1").arg(countText(*first));
        } else if (entry.status == Status::failed) {
            entry.note = QStringLiteral("not added");
        }
        firstLines.insert(key, firstLines.value(key, entry.row.line));
    }
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1));
}

QList<int> ImportPreviewModel::addable() const
{
    QList<int> rows;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].status == Status::ready || m_entries[i].status == Status::failed)
            rows.append(i);
    }
    return rows;
}

// Takes row numbers, not line numbers. They must come from addable() with no setRows() in between,
// as they are not checked here.
void ImportPreviewModel::markAdded(const QList<int> &rows)
{
    for (const int row : rows) {
        m_entries[row].status = Status::added;
        m_entries[row].note = QStringLiteral("added");
        Q_EMIT dataChanged(index(row), index(row));
    }
}

void ImportPreviewModel::markFailed(const QList<int> &rows)
{
    for (const int row : rows) {
        m_entries[row].status = Status::failed;
        m_entries[row].note = QStringLiteral("not added");
        Q_EMIT dataChanged(index(row), index(row));
    }
}

qsizetype ImportPreviewModel::count(Status status) const
{
    return std::count_if(m_entries.cbegin(), m_entries.cend(), [status](const Entry &e) { return e.status == status; });
}

bool ImportPreviewModel::needsVersion() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) {
        return e.row.reference && e.row.reference->version.isEmpty();
    });
}

// The leading word keeps texts and passages apart even when title and content agree. Texts are
// compared exactly, case included.
QString ImportPreviewModel::listKey(const ItemWithTags &itemWithTags)
{
    const Item &item = itemWithTags.item;
    if (std::none_of(itemWithTags.tags.cbegin(), itemWithTags.tags.cend(), isBibleTag))
        return QStringLiteral("text\n%1\n%2").arg(item.title(), item.content());
    const PassageReading reading = PassageReading::of(item.title());
    // Different spellings of one reference meet in the same canonical text; a title that cannot be
    // read as a passage stands for itself. The version is upper-cased, so "kjv" and "KJV" match.
    const QString reference = reading.reference ? reading.reference->text() : item.title();
    return QStringLiteral("passage\n%1\n%2").arg(reference, item.content().toUpper());
}

/*
 * Holds the practice list in memory: m_order gives the sequence, m_entries what is shown, and
 * m_served the practices without the waiting changes. serve notes the practices it is given and
 * returns the entries with the waiting changes applied, and asServed leads back from there. An id
 * in m_order must have its entry in m_entries, so removing and replacing update them together.
 */
#include "practice.list.h"

#include "list.snapshot.h"

std::optional<PracticeWithItemWithTags> PracticeList::get(qint64 itemId) const
{
    const auto it = m_entries.constFind(itemId);
    return it == m_entries.cend() ? std::nullopt : std::optional(*it);
}

QList<PracticeWithItemWithTags> PracticeList::values() const
{
    QList<PracticeWithItemWithTags> list;
    list.reserve(m_order.size());
    for (qint64 id : m_order)
        list.append(m_entries.value(id));
    return list;
}

void PracticeList::put(const PracticeWithItemWithTags &entry)
{
    const qint64 id = entry.itemWithTags.item.id();
    // A known id keeps its place: with order [5, 8], putting 5 changes only its entry, while
    // putting 9 gives [5, 8, 9].
    if (!m_entries.contains(id))
        m_order.append(id);
    m_entries.insert(id, entry);
}

void PracticeList::setItem(const ItemWithTags &itemWithTags)
{
    const auto it = m_entries.find(itemWithTags.item.id());
    if (it != m_entries.end())
        it->itemWithTags = itemWithTags;
}

bool PracticeList::setSchedule(const Practice &practice)
{
    // Updates listed items only; false tells the caller that the item is not in the list.
    const auto it = m_entries.find(practice.itemId());
    if (it == m_entries.end())
        return false;
    it->practice = practice;
    return true;
}

void PracticeList::remove(qint64 itemId)
{
    m_entries.remove(itemId);
    m_served.remove(itemId);
    m_order.removeOne(itemId);
}

void PracticeList::replaceWithCopy(qint64 originalId, const ItemWithTags &copy)
{
    // The copy takes over the original's place: replacing 7 by 12 turns [3, 7, 9] into [3, 12, 9].
    // The shown and the served schedule are carried over separately, each under the new id.
    const qsizetype at = m_order.indexOf(originalId);
    if (at < 0)
        return;
    const qint64 copyId = copy.item.id();
    const Practice shown = m_entries.take(originalId).practice;
    m_entries.insert(copyId, {Practice(0, copyId, shown.schedule()), copy});
    m_served.insert(copyId, Practice(0, copyId, m_served.take(originalId).schedule()));
    m_order.replace(at, copyId);
}

void PracticeList::clear()
{
    m_order.clear();
    m_entries.clear();
    m_served.clear();
}

QList<PracticeWithItemWithTags> PracticeList::serve(QList<PracticeWithItemWithTags> entries,
                                                    const QList<OutboxEntry> &waiting)
{
    // This must come before applyPending, which changes the entries; otherwise the waiting changes
    // would be noted as served.
    for (const PracticeWithItemWithTags &entry : std::as_const(entries))
        putServed(entry.practice);
    ListSnapshot::applyPending(entries, waiting);
    return entries;
}

std::optional<PracticeWithItemWithTags> PracticeList::asServed(qint64 itemId) const
{
    std::optional<PracticeWithItemWithTags> entry = get(itemId);
    if (entry && m_served.contains(itemId))
        entry->practice = m_served.value(itemId);
    return entry;
}

QList<PracticeWithItemWithTags> PracticeList::asServed(QList<PracticeWithItemWithTags> entries) const
{
    // An item without a served practice keeps the one it came with.
    for (PracticeWithItemWithTags &entry : entries)
        entry.practice = m_served.value(entry.itemWithTags.item.id(), entry.practice);
    return entries;
}

/*
 * Converts practice list entries to JSON text and back, and keeps them in the user's state file
 * through Snapshot, one row per item id. replace() writes a whole list with the time it was taken,
 * put() and drop() change single rows, and read() rebuilds the list. Changes still waiting in the
 * outbox are not part of that conversion: applyPending() replays them onto a list in memory.
 * seedPassageCache() copies a list's passages and notices into this run's database.
 */
#include "list.snapshot.h"

#include "db/database.h"
#include "db/scriptures.db.h"
#include "db/snapshot.h"
#include "http/json.decode.h"
#include "json.text.h"
#include "schedule.fold.h"
#include "user.settings.h"
#include "waiting.replay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace ListSnapshot {

QString toJson(const PracticeWithItemWithTags &entry)
{
    const ItemWithTags &it = entry.itemWithTags;
    QJsonArray tags;
    // Each part's own JSON text is decoded again so that it nests as an object; appended as text
    // it would become a quoted string.
    for (const Tag &tag : it.tags)
        tags.append(decodeJsonObject(tag.toJson()));
    QJsonObject json{{u"practice"_s, decodeJsonObject(entry.practice.toJson())},
                     {u"item"_s, decodeJsonObject(it.item.toJson())},
                     {u"tags"_s, tags}};
    // The passage and the notice get a key only when they are present, and fromJson() leaves the
    // fields unset when the key is missing.
    if (it.scripture)
        json.insert(u"scripture"_s, decodeJsonObject(it.scripture->toJson()));
    if (it.copyright)
        json.insert(u"copyright"_s, *it.copyright);
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// Reverses toJson(), so the key names in both must stay the same. The type checks let a missing or
// null passage or notice through as absent, while the practice and the item are always decoded.
PracticeWithItemWithTags fromJson(const QString &text)
{
    const QJsonObject json = decodeJsonObject(text);
    PracticeWithItemWithTags entry{Practice::fromJson(json.value(u"practice"_s).toObject()), ItemWithTags::fromJson(json)};
    if (json.value(u"scripture"_s).isObject())
        entry.itemWithTags.scripture = ScriptureReference::fromJson(json.value(u"scripture"_s).toObject());
    if (json.value(u"copyright"_s).isString())
        entry.itemWithTags.copyright = json.value(u"copyright"_s).toString();
    return entry;
}

QCoro::Task<> replace(UserStore &state, QList<PracticeWithItemWithTags> list)
{
    QList<std::pair<qint64, QString>> rows;
    rows.reserve(list.size());
    for (const PracticeWithItemWithTags &entry : list)
        rows.append({entry.itemWithTags.item.id(), toJson(entry)});
    // The time is stored in UTC and turned into local time by read(), so a change of time zone
    // between runs does not shift the moment.
    co_await Snapshot(state).replace(QDateTime::currentDateTimeUtc(), std::move(rows));
}

// Builds rows as replace() does, but passes no time: these are single changes, not a newly loaded
// list.
QCoro::Task<> put(UserStore &state, QList<PracticeWithItemWithTags> entries)
{
    QList<std::pair<qint64, QString>> rows;
    rows.reserve(entries.size());
    for (const PracticeWithItemWithTags &entry : entries)
        rows.append({entry.itemWithTags.item.id(), toJson(entry)});
    co_await Snapshot(state).put(std::move(rows));
}

QCoro::Task<> drop(UserStore &state, qint64 itemId)
{
    co_await Snapshot(state).remove(itemId);
}

QCoro::Task<std::optional<Taken>> read(UserStore &state)
{
    const std::optional<SnapshotData> data = co_await Snapshot(state).load();
    if (!data)
        co_return std::nullopt;
    Taken taken{data->taken.toLocalTime(), {}};
    // An exception from fromJson() is not caught here, so one damaged entry fails the whole read
    // instead of giving a shortened list.
    for (const QString &text : data->entries)
        taken.list.append(fromJson(text));
    co_return taken;
}

namespace {

// Receives the replayed changes and edits the caller's list in place through a reference, so it
// must not outlive that list. Changes for an item that is not in the list have no effect.
class ListOnto : public WaitingReplay::Target
{
public:
    explicit ListOnto(QList<PracticeWithItemWithTags> &list) : m_list(list) {}

    void grade(const GradeEvent &event) override
    {
        // The next schedule is worked out from the entry's present one, so two waiting grades of
        // one item build on each other and must arrive in the order they were given. The settings
        // are those in force at the replay.
        if (PracticeWithItemWithTags *entry = find(event.itemId))
            entry->practice = Practice(entry->practice.userId(), event.itemId,
                                       nextSchedule(entry->practice.schedule(), FoldStep::of(event),
                                                    UserSettings::current()));
    }
    void undo(const QString &, qint64 itemId, const std::optional<Schedule> &before) override
    {
        PracticeWithItemWithTags *entry = find(itemId);
        // Without an earlier schedule there is nothing to go back to, and the entry stays as it
        // is.
        if (entry && before)
            entry->practice = Practice(entry->practice.userId(), itemId, *before);
    }
    void remove(qint64 itemId) override
    {
        m_list.removeIf([itemId](const PracticeWithItemWithTags &e) { return e.itemWithTags.item.id() == itemId; });
    }

private:
    // The pointer leads into the list's own storage, so use it before anything is added or
    // removed. Null means the item is not listed.
    PracticeWithItemWithTags *find(qint64 itemId)
    {
        const auto it = std::find_if(m_list.begin(), m_list.end(), [&](const PracticeWithItemWithTags &e) {
            return e.itemWithTags.item.id() == itemId;
        });
        return it == m_list.end() ? nullptr : &*it;
    }

    QList<PracticeWithItemWithTags> &m_list;
};

} // namespace

void applyPending(QList<PracticeWithItemWithTags> &list, const QList<OutboxEntry> &pending)
{
    ListOnto target(list);
    WaitingReplay::onto(target, pending);
}

// Not a coroutine: GCC 12 destroys a lambda temporary that is part of a
// co_await expression twice.
QCoro::Task<> seedPassageCache(QList<PracticeWithItemWithTags> list)
{
    QList<Scripture> passages;
    QList<CopyrightData> notices;
    for (const PracticeWithItemWithTags &entry : list) {
        const ItemWithTags &it = entry.itemWithTags;
        if (it.scripture)
            passages.append(Scripture::fromLists(it.scripture->reference, it.scripture->version, it.scripture->title,
                                                 it.scripture->verseNumbers, it.scripture->verses));
        // A notice is stored under the item's content, and only for entries that also carry a
        // passage.
        if (it.scripture && it.copyright)
            notices.append(CopyrightData(it.item.content(), *it.copyright));
    }
    // The lambda holds copies because it may run after this function has returned. One transaction
    // covers all the rows, and rows that conflict with existing ones are ignored, so entries
    // sharing a passage and repeated seeding do no harm.
    return db().run([passages, notices](SqlConnection &c) {
        c.transaction([&] {
            for (const Scripture &passage : passages)
                c.insert(Scriptures::info(), passage.columns(), OnConflict::ignore);
            for (const CopyrightData &notice : notices)
                c.insert(Copyright::info(), notice.columns(), OnConflict::ignore);
        });
    });
}

} // namespace ListSnapshot

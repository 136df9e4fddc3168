/*
 * Writes a user's data as one JSON document and merges such a document into an account. An import
 * first parses and checks the whole document, so a malformed one fails before the transaction
 * opens. Inside the transaction the order matters: settings, then items, then list entries, then
 * events, and last the schedules of new entries. The map from exported ids to ids here, filled
 * while items are resolved, is what lets the events be rewritten to the items of this server.
 */
#include "user.transfer.h"

#include "database.h"
#include "http.error.h"
#include "item.draft.h"
#include "journal.store.h"
#include "json.request.h"
#include "library.store.h"
#include "practice.store.h"
#include "settings.store.h"
#include "timestamp.h"
#include "wire.json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// One exported list entry, checked: the item as a draft with its tags by
// title (the ids were another server's), under its exported id.
struct ExportedEntry
{
    std::optional<qint64> itemId;
    ItemDraft draft;
    PracticeUpdate practice;
};

QJsonObject objectIn(const QJsonValue &value)
{
    if (!value.isObject())
        throw HttpError::badRequest(QStringLiteral("must be an object"));
    return value.toObject();
}

ExportedEntry entryFromJson(const QJsonValue &value)
{
    const QJsonObject entry = objectIn(value);
    const QJsonObject itemWithTags = JsonRequest::requireObject(entry, QStringLiteral("itemWithTags"));
    const QJsonObject item = JsonRequest::requireObject(itemWithTags, QStringLiteral("item"));
    QJsonArray tags;
    // Only a tag's title is kept. An element that is no object goes on unchanged, so that the
    // draft's own parsing decides about it.
    for (const QJsonValue &tag : JsonRequest::requireArray(itemWithTags, QStringLiteral("tags")))
        tags.append(tag.isObject() ? QJsonObject{{QStringLiteral("title"), JsonRequest::member(tag.toObject(), QStringLiteral("title"))}}
                                   : tag);
    ExportedEntry exported;
    exported.draft = ItemDraft::fromJson({{QStringLiteral("item"), item}, {QStringLiteral("tags"), tags}});
    exported.itemId = exported.draft.id;
    exported.practice = PracticeUpdate::fromJson(JsonRequest::requireObject(entry, QStringLiteral("practice")));
    return exported;
}

// Each element of the array by `read`; a failure names the element,
// counting from 1 ("event 7: …").
template<typename Read>
auto readEach(const QJsonObject &document, const QString &member, const QString &name, Read read)
{
    QList<decltype(read(QJsonValue()))> values;
    const QJsonArray elements = JsonRequest::requireArray(document, member);
    values.reserve(elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i) {
        try {
            values.append(read(elements.at(i)));
        } catch (const HttpError &error) {
            // The position is added here because the readers see one value and do not know its
            // index.
            throw error.about(QStringLiteral("%1 %2").arg(name).arg(i + 1));
        }
    }
    return values;
}

} // namespace

QByteArray UserTransfer::exportOf(qint64 userId) const
{
    const QList<GradeEvent> events = m_journal.events(userId);
    const QList<PracticeWithItem> practices = m_practices.list(userId);
    QByteArray out;
    // A rough guess at the final size, to spare repeated reallocation while appending; a wrong
    // guess costs only time or memory.
    out.reserve(events.size() * 140 + practices.size() * 600 + 1024);
    // Members in the order of QJsonDocument, as every answer has them.
    out += "{\"events\":";
    WireJson::write(out, events);
    out += ",\"exportedAt\":";
    WireJson::writeString(out, currentTimestamp());
    out += ",\"format\":";
    WireJson::writeNumber(out, format);
    out += ",\"practices\":";
    WireJson::write(out, practices);
    out += ",\"recordings\":[],\"settings\":";
    out += QJsonDocument(m_settings.document(userId)).toJson(QJsonDocument::Compact);
    out += '}';
    return out;
}

QByteArray UserTransfer::importInto(qint64 userId, const QJsonObject &document)
{
    const qint64 documentFormat = JsonRequest::requireInteger(document, QStringLiteral("format"));
    if (documentFormat != format)
        throw HttpError::badRequest(QStringLiteral("unknown export format %1").arg(documentFormat));
    const auto entries = readEach(document, QStringLiteral("practices"), QStringLiteral("practice"), &entryFromJson);
    // Taken once, so all events are checked against the same moment.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto events = readEach(document, QStringLiteral("events"), QStringLiteral("event"), [now](const QJsonValue &value) {
        try {
            return GradeEvent::fromJson(objectIn(value), now);
        } catch (const GradeEventError &error) {
            // readEach adds the event's number only to an HttpError, so the parser's own error
            // type is converted first.
            throw HttpError::badRequest(error.reason());
        }
    });
    const QJsonValue settings = JsonRequest::member(document, QStringLiteral("settings"));
    // A document without settings passes, but a JSON null is refused: it is neither undefined nor
    // an object.
    if (!settings.isUndefined() && !settings.isObject())
        throw HttpError::badRequest(QStringLiteral("\"settings\" must be an object"));

    Transaction transaction(m_database);
    // First, so the events fold under the schedule they were given in.
    if (settings.isObject() && !m_settings.isChosen(userId)) {
        try {
            m_settings.put(userId, settings.toObject());
        } catch (const HttpError &error) {
            throw error.about(QStringLiteral("settings"));
        }
    }

    QList<qint64> exportedIds;
    for (const ExportedEntry &entry : entries) {
        if (entry.itemId)
            exportedIds.append(*entry.itemId);
    }
    QHash<qint64, ItemWithTags> here;
    // Keyed by the id here, which may by chance equal the exported id of an unrelated item;
    // itemFor therefore compares title and content as well.
    for (ItemWithTags &found : m_library.items(exportedIds))
        here.insert(found.item.id(), std::move(found));
    // An item made by an earlier import of the same file, whose exported
    // id was gone, is found on the list.
    QHash<std::pair<QString, QString>, qint64> listedItems;
    // Starts as the ids on the list before the import, and later also takes in the new ones, so
    // that each is restored once.
    QSet<qint64> listed;
    for (const PracticeWithItem &entry : m_practices.list(userId)) {
        const Item &item = entry.itemWithTags.item;
        listedItems.insert({item.title(), item.content()}, item.id());
        listed.insert(item.id());
    }
    LibraryStore::Batch batch(m_library, userId);
    QList<ItemDraft> drafts;
    for (const ExportedEntry &entry : entries)
        drafts.append(entry.draft);
    // Given all drafts up front, before itemFor asks for the passage of a single one.
    batch.findPassages(drafts);
    // Tries the cheapest and surest match first and creates an item only when all others fail. For
    // example, exported id 7 whose item 7 here has another title is not taken; the search goes on
    // by title and content in the user's list, then among the passages.
    const auto itemFor = [&](const ExportedEntry &entry) {
        const auto same = entry.itemId ? here.constFind(*entry.itemId) : here.cend();
        if (same != here.cend() && same->item.title() == entry.draft.title && same->item.content() == entry.draft.content)
            return same->item.id();
        // value() gives 0 for a missing key, so 0 stands for "not found" here and in the loop
        // below.
        if (const qint64 listed = listedItems.value({entry.draft.title, entry.draft.content}))
            return listed;
        if (const auto passage = batch.passageItem(entry.draft))
            return *passage;
        return batch.create(entry.draft);
    };
    QHash<qint64, qint64> itemIds; // exported id: id here
    QList<qint64> listIds;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ExportedEntry &entry = entries.at(i);
        // An item listed twice in the document is one item here.
        qint64 id = entry.itemId ? itemIds.value(*entry.itemId) : 0;
        try {
            if (id == 0)
                id = itemFor(entry);
        } catch (const HttpError &error) {
            throw error.about(QStringLiteral("practice %1").arg(i + 1));
        }
        if (entry.itemId)
            itemIds.insert(*entry.itemId, id);
        // Exactly one id is appended per entry, so listIds and entries share their indexes, which
        // the next loop relies on.
        listIds.append(id);
    }
    batch.finish({});

    QList<PracticeUpdate> restored;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Skips entries that were on the list before and repeats within the document. If the
        // entries resolve to 12, 30 and 12, and 30 was already listed, only the first 12 is
        // restored, with the first entry's schedule.
        if (listed.contains(listIds.at(i)))
            continue;
        listed.insert(listIds.at(i));
        restored.append({listIds.at(i), entries.at(i).practice.schedule});
    }
    // The entries must be on the list before their events are added below, and their schedules are
    // set only after that.
    m_practices.add(userId, listIds);

    QList<GradeEvent> mapped;
    mapped.reserve(events.size());
    for (GradeEvent event : events) {
        const auto id = itemIds.constFind(event.itemId);
        // Events whose item is not among the document's practices have no id here and are dropped
        // without an error. They are not part of the count in the answer.
        if (id == itemIds.cend())
            continue;
        event.itemId = *id;
        mapped.append(std::move(event));
    }
    const qsizetype added = m_journal.addEvents(userId, mapped);
    // The new entries as they were, whatever the events folded to here.
    m_practices.update(userId, restored);
    // Everything above stands or falls together; an exception before this point leaves without
    // committing.
    transaction.commit();

    // JSON member names are strings, so the exported ids are written as text. Entries that came
    // without an id do not appear.
    QJsonObject ids;
    for (auto it = itemIds.cbegin(); it != itemIds.cend(); ++it)
        ids.insert(QString::number(it.key()), it.value());
    return QJsonDocument(QJsonObject{{QStringLiteral("items"), restored.size()},
                                     {QStringLiteral("events"), added},
                                     {QStringLiteral("itemIds"), ids}})
        .toJson(QJsonDocument::Compact);
}

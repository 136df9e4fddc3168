/*
 * Fills a database from a JSON resource and records that in server_meta. The check, the tags, the
 * items and the mark share one Transaction, so an exception on the way leaves before the commit
 * and without the mark.
 */
#include "seed.loader.h"

#include "database.h"
#include "item.draft.h"
#include "library.store.h"
#include "timestamp.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace SeedLoader {
namespace {

const QString seededKey = QStringLiteral("seeded_at");

QJsonObject readSeed(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the seed " + resource.toStdString() + " is missing");
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(file.readAll(), &error);
    // Malformed JSON gives a null document, which is no object either, so one test covers both
    // cases.
    if (!document.isObject())
        throw std::runtime_error("the seed is not a JSON object: " + error.errorString().toStdString());
    return document.object();
}

ItemDraft draftFromSeed(const QJsonObject &seedItem)
{
    // Through ItemDraft, so the seed meets the same rules as a client's item.
    QJsonArray tags;
    // The seed lists bare titles where ItemDraft takes objects: "Bible" becomes {"id": 0, "title":
    // "Bible"}.
    for (const auto &title : seedItem.value(QStringLiteral("tags")).toArray())
        tags.append(QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("title"), title}});
    return ItemDraft::fromJson({{QStringLiteral("item"), seedItem}, {QStringLiteral("tags"), tags}});
}

} // namespace

bool loadOnce(const Database &database, LibraryStore &library, const QString &resource)
{
    Transaction transaction(database);
    // Only the presence of the mark counts; its timestamp is not looked at.
    if (database.scalar(QStringLiteral("SELECT value FROM server_meta WHERE key = ?"), {seededKey}).isValid())
        return false;

    const auto seed = readSeed(resource);
    // A missing "tags" or "items" member reads as an empty array, so such a seed still counts as
    // loaded.
    for (const auto &title : seed.value(QStringLiteral("tags")).toArray())
        library.tagIdForTitle(title.toString(), 0);
    for (const auto &item : seed.value(QStringLiteral("items")).toArray())
        library.create(draftFromSeed(item.toObject()), 0);
    database.run(QStringLiteral("INSERT INTO server_meta (key, value) VALUES (?, ?)"), {seededKey, currentTimestamp()});
    transaction.commit();
    return true;
}

} // namespace SeedLoader

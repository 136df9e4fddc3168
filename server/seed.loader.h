#pragma once

#include <QString>

class Database;
class LibraryStore;

// Our own starting library (server/seed/library.json, built in as a
// resource): loaded once, in one transaction, into a database that has
// never had it; the mark in server_meta keeps a restart from loading again.
//
// Format: {"tags": ["Bible", ...],
//          "items": [{"title": ..., "content": ..., "tags": ["Bible", ...]}, ...]}
// Bible items carry a KJV reference as title and "KJV" as content.
namespace SeedLoader {

// Returns whether it loaded the seed now.
bool loadOnce(const Database &database, LibraryStore &library,
              const QString &resource = QStringLiteral(":/kardia-server/library.json"));

} // namespace SeedLoader

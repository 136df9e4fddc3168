#pragma once

class Database;

// The tables, versioned through PRAGMA user_version; each step of the
// upgrade runs in one transaction.
namespace Schema {

constexpr int currentVersion = 2;

// Brings the file up to currentVersion; refuses a file from a newer server.
void migrate(const Database &database);

} // namespace Schema

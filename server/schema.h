#pragma once

class Database;

// The tables, one versioned schema for SQLite and PostgreSQL (the version
// is kept where SqlDialect says); each step of the upgrade runs in one
// transaction.
namespace Schema {

constexpr int currentVersion = 9;

// Brings the database up to currentVersion; refuses one from a newer server.
void migrate(const Database &database);

} // namespace Schema

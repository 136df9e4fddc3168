#pragma once

#include "library.store.h"
#include "records.h"

class Database;

// A user leaving for good, in one transaction: their list, journal,
// settings, copies' records, sessions, pending sign-in code and the account
// itself go, and the library lets go of them (LibraryStore::releaseItemsOf).
namespace AccountRemoval {

LibraryStore::Release run(const Database &database, LibraryStore &library, const User &user);

} // namespace AccountRemoval

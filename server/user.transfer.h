#pragma once

#include <QByteArray>
#include <QJsonObject>

class Database;
class JournalStore;
class LibraryStore;
class PracticeStore;
class SettingsStore;

// A user's list, history and settings out of the server and back in: the
// document of "user/export" and "user/import", {"format": 1, "exportedAt",
// "practices", "events", "settings", "recordings"}.
class UserTransfer
{
public:
    static constexpr qint64 format = 1;

    UserTransfer(const Database &database, LibraryStore &library, PracticeStore &practices, SettingsStore &settings,
                 JournalStore &journal)
        : m_database(database), m_library(library), m_practices(practices), m_settings(settings), m_journal(journal)
    {
    }

    // The user's own data: the list as "practice/Get" gives it, every event
    // not taken back as "practice/Grade" takes it (oldest first), the
    // settings, and no recordings (those stay on the user's computer).
    QByteArray exportOf(qint64 userId) const;

    // Takes in an exported document in one transaction and answers
    // {"items": entries newly listed, "events": events newly kept,
    // "itemIds": {"<exported id>": id here}}. An item is the one of its id
    // when that has the same title and content, else one of the user's list
    // with them, else the library's Bible passage, else created. Listed
    // entries are kept (and fold the events that came in); new ones get the
    // exported schedule. Events keep their ids, and an id the user has is
    // skipped, as is an event of an item not in the list. Settings are
    // stored when the user has none. HttpError 400, nothing stored, for a
    // document that is not one or a part that is not as it should be.
    QByteArray importInto(qint64 userId, const QJsonObject &document);

private:
    const Database &m_database;
    LibraryStore &m_library;
    PracticeStore &m_practices;
    SettingsStore &m_settings;
    JournalStore &m_journal;
};

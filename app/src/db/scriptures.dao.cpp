/*
 * Wraps three statements on the scripture cache as jobs for the database's SqlConnection, which
 * hands back rows already turned into records.
 */
#include "scriptures.dao.h"

#include "database.h"

using namespace Qt::StringLiterals;

QCoro::Task<> ScripturesDao::insert(Scripture scripture)
{
    // The job owns a copy of the passage, so it doesn't depend on the caller's object.
    return m_db.run([scripture](SqlConnection &connection) {
        connection.insert(Scriptures::info(), scripture.columns());
    });
}

QCoro::Task<std::pair<QList<Scripture>, QList<CopyrightData>>> ScripturesDao::getAll()
{
    return m_db.run([](SqlConnection &connection) {
        return std::pair(connection.select(u"SELECT * FROM scriptures"_s, {}, Scriptures::read),
                         connection.select(u"SELECT * FROM copyright"_s, {}, Copyright::read));
    });
}

QCoro::Task<std::optional<Scripture>> ScripturesDao::get(QString version, QString reference)
{
    return m_db.run([version, reference](SqlConnection &connection) {
        // Arguments bind by position: reference comes first here, although the method takes
        // version first.
        return connection.selectOptional(u"SELECT * FROM scriptures WHERE reference = ? AND version = ?"_s,
                                         {reference, version}, Scriptures::read);
    });
}

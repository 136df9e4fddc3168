/*
 * Appends a row to the practice journal from the companion's values, returning its id.
 */
#include "practicechanges.dao.h"

#include "database.h"

QCoro::Task<qint64> PracticeChangesDao::insertChange(PracticeChangesCompanion change)
{
    return m_db.run([change](SqlConnection &connection) {
        return *connection.insert(PracticeChanges::info(), change.values());
    });
}

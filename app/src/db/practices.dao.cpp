/*
 * Reads and writes an item's practice row and keeps the journal in step with it. updatePractice
 * derives the next schedule from the stored one, writes it to both tables and returns the journal
 * id; restore takes that id, with the earlier row, to undo the step.
 */
#include "practices.dao.h"

#include "database.h"
#include "practicechanges.db.h"


using namespace Qt::StringLiterals;

namespace {

Practice getPractice(SqlConnection &connection, qint64 itemId)
{
    return connection.selectSingle(u"SELECT * FROM practices WHERE item_id = ?"_s, {itemId}, Practices::read);
}

} // namespace

QCoro::Task<Practice> PracticesDao::get(qint64 itemId)
{
    return m_db.run([itemId](SqlConnection &connection) { return getPractice(connection, itemId); });
}

QCoro::Task<Practice> PracticesDao::create(Practice practice)
{
    return m_db.run([practice](SqlConnection &connection) {
        insertRow(connection, practice);
        // Read back rather than echoed: the result has user_id 0 even if the given practice held
        // another.
        return getPractice(connection, practice.itemId());
    });
}

// Runs directly on the given connection, so PracticeListDao can call it inside its own
// transaction.
void PracticesDao::insertRow(SqlConnection &connection, const Practice &practice)
{
    connection.insert(Practices::info(), PracticesCompanion::insert(practice.itemId(), practice.schedule()).values());
}

QCoro::Task<qint64> PracticesDao::updatePractice(qint64 itemId, FoldStep step, ScheduleChoice choice)
{
    // An empty time means now, taken at the call and not when the work gets its turn. atMSecs is
    // derived from the same text so the two agree.
    if (step.at.isEmpty()) {
        step.at = utcTimeStamp();
        step.atMSecs = utcMSecsOf(step.at);
    }
    return m_db.run([itemId, step, choice](SqlConnection &connection) {
        // Reads the current row first, so a missing one throws before anything is written.
        const Schedule next = nextSchedule(getPractice(connection, itemId).schedule(), step, choice);
        connection.update(Practices::info(), PracticesCompanion::update(next).values(), u"item_id = ?"_s, {itemId});
        return *connection.insert(PracticeChanges::info(), PracticeChangesCompanion::insert(itemId, next).values());
    });
}

QCoro::Task<> PracticesDao::restore(Practice before, qint64 changeId)
{
    return m_db.run([before, changeId](SqlConnection &connection) {
        // The caller must pass the row and the journal id of the same step, as the two statements
        // do not check one against the other.
        connection.update(Practices::info(), PracticesCompanion::update(before.schedule()).values(), u"item_id = ?"_s,
                          {before.itemId()});
        connection.exec(u"DELETE FROM practice_changes WHERE id = ?"_s, {changeId});
    });
}

#include "practices.dao.h"

#include "database.h"
#include "practicechanges.db.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double minimumEase = 1.3;

Practice getPractice(SqlConnection &connection, qint64 itemId)
{
    return connection.selectSingle(u"SELECT * FROM practices WHERE item_id = ?"_s, {itemId}, Practices::read);
}

} // namespace

Schedule superMemo2(const Schedule &schedule, qint64 grade, QString at)
{
    Schedule next{.grade = grade, .lastChange = std::move(at)};
    if (grade < 3) {
        next.interval = 1;
        next.repetition = 0;
    } else {
        if (schedule.repetition == 0)
            next.interval = 1;
        else if (schedule.repetition == 1)
            next.interval = 6;
        else
            next.interval = std::llround(double(schedule.interval) * schedule.ease);
        next.repetition = schedule.repetition + 1;
    }
    const double miss = double(5 - grade);
    next.ease = std::max(schedule.ease + (0.1 - miss * (0.08 + miss * 0.02)), minimumEase);
    return next;
}

QCoro::Task<Practice> PracticesDao::get(qint64 itemId)
{
    return m_db.run([itemId](SqlConnection &connection) { return getPractice(connection, itemId); });
}

QCoro::Task<Practice> PracticesDao::create(Practice practice)
{
    return m_db.run([practice](SqlConnection &connection) {
        insertRow(connection, practice);
        return getPractice(connection, practice.itemId());
    });
}

void PracticesDao::insertRow(SqlConnection &connection, const Practice &practice)
{
    connection.insert(Practices::info(), PracticesCompanion::insert(practice.itemId(), practice.schedule()).values());
}

QCoro::Task<qint64> PracticesDao::updatePractice(qint64 itemId, qint64 grade)
{
    return m_db.run([itemId, grade](SqlConnection &connection) {
        const Schedule next = superMemo2(getPractice(connection, itemId).schedule(), grade, utcTimeStamp());
        connection.update(Practices::info(), PracticesCompanion::update(next).values(), u"item_id = ?"_s, {itemId});
        return *connection.insert(PracticeChanges::info(), PracticeChangesCompanion::insert(itemId, next).values());
    });
}

QCoro::Task<> PracticesDao::restore(Practice before, qint64 changeId)
{
    return m_db.run([before, changeId](SqlConnection &connection) {
        connection.update(Practices::info(), PracticesCompanion::update(before.schedule()).values(), u"item_id = ?"_s,
                          {before.itemId()});
        connection.exec(u"DELETE FROM practice_changes WHERE id = ?"_s, {changeId});
    });
}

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

SM2Result superMemo2(qint64 grade, qint64 interval, qint64 repetition, double ease)
{
    SM2Result result;
    if (grade < 3) {
        result.interval = 1;
        result.repetition = 0;
    } else {
        if (repetition == 0)
            result.interval = 1;
        else if (repetition == 1)
            result.interval = 6;
        else
            result.interval = std::llround(double(interval) * ease);
        result.repetition = repetition + 1;
    }
    const double miss = double(5 - grade);
    result.ease = std::max(ease + (0.1 - miss * (0.08 + miss * 0.02)), minimumEase);
    return result;
}

QCoro::Task<Practice> PracticesDao::get(qint64 itemId)
{
    return m_db.run([itemId](SqlConnection &connection) { return getPractice(connection, itemId); });
}

QCoro::Task<Practice> PracticesDao::create(Practice practice)
{
    return m_db.run([practice](SqlConnection &connection) {
        const auto values = PracticesCompanion::insert(practice.itemId(), practice.grade(), practice.lastChange(),
                                                       practice.interval(), practice.repetition(),
                                                       practice.ease());
        connection.insert(Practices::info(), values.values());
        return getPractice(connection, practice.itemId());
    });
}

QCoro::Task<qint64> PracticesDao::updatePractice(qint64 itemId, qint64 grade)
{
    return m_db.run([itemId, grade](SqlConnection &connection) {
        const Practice row = getPractice(connection, itemId);
        const QString now = utcTimeStamp();
        const SM2Result next = superMemo2(grade, row.interval(), row.repetition(), row.ease());
        const PracticesCompanion schedule{.itemId = std::nullopt,
                                          .grade = grade,
                                          .interval = next.interval,
                                          .repetition = next.repetition,
                                          .ease = next.ease,
                                          .lastChange = now};
        connection.update(Practices::info(), schedule.values(), u"item_id = ?"_s, {itemId});
        const auto change =
            PracticeChangesCompanion::insert(itemId, grade, next.interval, next.repetition, next.ease, now);
        return *connection.insert(PracticeChanges::info(), change.values());
    });
}

QCoro::Task<> PracticesDao::restore(Practice before, qint64 changeId)
{
    return m_db.run([before, changeId](SqlConnection &connection) {
        const PracticesCompanion schedule{.itemId = std::nullopt,
                                          .grade = before.grade(),
                                          .interval = before.interval(),
                                          .repetition = before.repetition(),
                                          .ease = before.ease(),
                                          .lastChange = before.lastChange()};
        connection.update(Practices::info(), schedule.values(), u"item_id = ?"_s, {before.itemId()});
        connection.exec(u"DELETE FROM practice_changes WHERE id = ?"_s, {changeId});
    });
}

#include "schedule.forecast.h"

#include <QtTest>

// The due load of the days ahead: each item counted where it falls due,
// answered Good there, and counted again where that puts it.
class ScheduleForecastTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forecastLoad_data()
    {
        QTest::addColumn<QList<Schedule>>("schedules");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<qint64>>("load");
        const QString jan1 = QStringLiteral("2026-01-01T10:00:00.000Z");
        // Due Jan 4 (day 2): Good gives 1 day (day 3), then 6 (day 9), then 15.
        const Schedule startingOut{4, 3, 0, 2.5, jan1};
        // Due Dec 20, overdue: counted today (day 0), then day 1, then day 7.
        const Schedule overdue{3, 1, 0, 2.5, QStringLiteral("2025-12-19T10:00:00.000Z")};
        const Schedule fresh{0, 0, 0, 2.5, jan1};
        // After a first Good: due Jan 3 (day 1); two days on, Good gives 11.
        const Schedule remembered{4, 2, 1, 2.5, jan1, 2.3065, 2.11810397};

        QTest::newRow("classic") << QList<Schedule>{startingOut, overdue, fresh} << 0
                                 << QList<qint64>{1, 1, 1, 1, 0, 0, 0, 1, 0, 1};
        QTest::newRow("adaptive") << QList<Schedule>{remembered, fresh} << 1
                                  << QList<qint64>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("nothing listed") << QList<Schedule>{} << 1 << QList<qint64>(10, 0);
    }

    void forecastLoad()
    {
        QFETCH(QList<Schedule>, schedules);
        QFETCH(int, kind);
        const ScheduleChoice choice{ScheduleChoice::Kind(kind), ScheduleChoice::defaultTargetRecall};
        QTEST(::forecastLoad(schedules, QDate(2026, 1, 2), 10, choice), "load");
    }
};

QTEST_GUILESS_MAIN(ScheduleForecastTest)
#include "schedule.forecast.test.moc"

/*
 * Feeds hand-built events and JSON through the schedule functions and compares the results with
 * fixed values. The step() helper makes each event, and nextSchedule() folds it into a schedule
 * under either the default choice or the shared adaptive one at a 0.9 target. Some tests chain
 * these calls, passing each returned schedule to the next, so the order of their events matters.
 * The JSON and due-date tests stand alone, and no slot leaves state behind for another.
 */
#include "json.member.h"
#include "schedule.fold.h"

#include <QtTest>

// The one step every fold takes, the choice that picks it, and the schedule
// as JSON: what the reference table does not cover.
class ScheduleStepTest : public QObject
{
    Q_OBJECT

    static const inline ScheduleChoice adaptive{ScheduleChoice::Kind::adaptive, 0.9};

    // The one time string fills both the millisecond field and the text field, so the two cannot
    // disagree. Leaving out both recall and rating makes the event a study.
    static FoldStep step(qint64 grade, const QString &at, std::optional<double> recall = {},
                         std::optional<qint64> rating = {})
    {
        return {utcMSecsOf(at), QStringLiteral("e"), grade, at, recall, rating};
    }

private Q_SLOTS:
    void adaptiveRating_data()
    {
        QTest::addColumn<std::optional<double>>("recall");
        QTest::addColumn<std::optional<qint64>>("rating");
        QTest::addColumn<int>("expected"); // 0: study
        using Recall = std::optional<double>;
        using Rating = std::optional<qint64>;
        // Each lower bound belongs to the higher rating: 0.6 already reads as 2 and 0.95 as 3,
        // while a hair below falls to 1 and 2.
        QTest::newRow("study") << Recall{} << Rating{} << 0;
        QTest::newRow("nothing recalled") << Recall{0.0} << Rating{} << 1;
        QTest::newRow("just below 0.6") << Recall{0.5999} << Rating{} << 1;
        QTest::newRow("0.6") << Recall{0.6} << Rating{} << 2;
        QTest::newRow("just below 0.95") << Recall{0.9499} << Rating{} << 2;
        QTest::newRow("0.95") << Recall{0.95} << Rating{} << 3;
        QTest::newRow("all, never Easy") << Recall{1.0} << Rating{} << 3;
        // A rating overrides the recall: 0.2 by itself would read as 1, yet the result is 4. The
        // next row overrides in the other direction.
        QTest::newRow("an outright Easy") << Recall{0.2} << Rating{4} << 4;
        QTest::newRow("an outright Again") << Recall{1.0} << Rating{1} << 1;
        QTest::newRow("a rating alone") << Recall{} << Rating{2} << 2;
    }

    void adaptiveRating()
    {
        QFETCH(std::optional<double>, recall);
        QFETCH(std::optional<qint64>, rating);
        QFETCH(int, expected);
        // The grade stays at 4 in every row, so it cannot be what decides the result. The leading
        // :: is needed because this slot has the same name as the function under test and hides
        // it.
        const std::optional<Fsrs::Rating> read = ::adaptiveRating(step(4, QStringLiteral("2026-01-01T08:00:00Z"), recall, rating));
        QCOMPARE(read ? int(*read) : 0, expected);
    }

    // Classic is SuperMemo-2 on the grade whatever the event saw, study included.
    void classicIsSuperMemo2()
    {
        const Schedule start{4, 6, 2, 2.36, QStringLiteral("2026-01-01T08:00:00.000Z")};
        const QString at = QStringLiteral("2026-01-07T08:00:00.000Z");
        // The events pull against their grades: a 5 with a recall of 0.1, then a failing 2 with
        // full recall and a rating of 4. Any use of recall or rating would break the match with
        // superMemo2().
        for (const FoldStep &event : {step(5, at), step(5, at, 0.1), step(2, at, 1.0, 4)})
            QCOMPARE(nextSchedule(start, event, ScheduleChoice{}), superMemo2(start, event.grade, at));
    }

    // Study moves no memory: a new item falls due the next day; a known one
    // keeps its last review and interval and takes only the grade.
    void studyUnderAdaptive()
    {
        const QString day1 = QStringLiteral("2026-01-01T08:00:00.000Z");
        const QString day2 = QStringLiteral("2026-01-02T21:00:00.000Z");
        const Schedule fresh{.lastChange = QStringLiteral("2025-12-31T10:00:00.000Z")};
        const Schedule studied = nextSchedule(fresh, step(1, day1), adaptive);
        // The interval of 1 counts from day1, not from the older change in fresh, and stability
        // and difficulty stay 0: there is still no memory.
        QCOMPARE(studied, (Schedule{1, 1, 0, 2.5, day1, 0, 0}));
        QCOMPARE(studied.due(), QStringLiteral("2026-01-02"));

        // The first event with a recall is what creates the memory, even at the same instant as
        // the study.
        const Schedule known = nextSchedule(studied, step(4, day1, 1.0), adaptive);
        QVERIFY(known.stability > 0);
        Schedule expected = known;
        expected.grade = 3;
        // Comparing the whole schedule also shows that day2 is not stored: lastChange must stay at
        // the review, because expected recall is measured from it.
        QCOMPARE(nextSchedule(known, step(3, day2), adaptive), expected);
    }

    // A lapse starts the run of passes again; passes count up.
    void repetitionCountsPassesInARow()
    {
        Schedule schedule;
        QList<qint64> runs;
        int day = 1;
        // These read as ratings 3, 2, 1, 3 and 2, so 0.8 and 0.7 count as passes and 0.3 alone
        // resets the run to 0. The grade is 4 throughout and does not prevent the lapse.
        for (const double recall : {1.0, 0.8, 0.3, 0.96, 0.7}) {
            schedule = nextSchedule(schedule, step(4, QStringLiteral("2026-01-%1T08:00:00Z").arg(day, 2, 10, QChar('0')), recall), adaptive);
            runs.append(schedule.repetition);
            day += 3;
        }
        QCOMPARE(runs, (QList<qint64>{1, 2, 0, 1, 2}));
    }

    void expectedRecall()
    {
        const Schedule known{4, 11, 2, 2.5, QStringLiteral("2026-01-01T00:00:00Z"), 10.0, 5.0};
        const qint64 changed = utcMSecsOf(known.lastChange);
        QCOMPARE(*::expectedRecall(known, changed), 1.0);
        // With a stability of 10 days, recall has dropped to 0.9 after exactly 10 days. The LL
        // suffix matters below, where 30 days is 2,592,000,000 ms, more than a 32-bit int holds.
        QVERIFY(qAbs(*::expectedRecall(known, changed + 10 * 86'400'000LL) - 0.9) < 1e-8);
        QVERIFY(*::expectedRecall(known, changed + 30 * 86'400'000LL) < 0.9);
        // Without a stability there is no memory to estimate from, so the result is empty rather
        // than 0.
        QVERIFY(!::expectedRecall(Schedule{4, 6, 2, 2.5, known.lastChange}, changed));
    }

    void choiceFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("targetRecall");
        // Over a stored choice of adaptive at 0.85.
        QTest::newRow("nothing") << QByteArray("{}") << true << 1 << 0.85;
        QTest::newRow("others only") << QByteArray(R"({"theme":"dark"})") << true << 1 << 0.85;
        // A member that is absent keeps its stored value, so switching to classic leaves the
        // target at 0.85.
        QTest::newRow("classic") << QByteArray(R"({"schedule":"classic"})") << true << 0 << 0.85;
        QTest::newRow("lowest target") << QByteArray(R"({"targetRecall":0.8})") << true << 1 << 0.8;
        QTest::newRow("highest target") << QByteArray(R"({"targetRecall":0.97})") << true << 1 << 0.97;
        QTest::newRow("unknown schedule") << QByteArray(R"({"schedule":"Adaptive"})") << false << 0 << 0.0;
        // Null is not treated as absent: it is refused. The 0 and 0.0 in refused rows are fillers,
        // never compared because fromJson() throws first.
        QTest::newRow("schedule null") << QByteArray(R"({"schedule":null})") << false << 0 << 0.0;
        QTest::newRow("target too low") << QByteArray(R"({"targetRecall":0.7999})") << false << 0 << 0.0;
        QTest::newRow("target too high") << QByteArray(R"({"targetRecall":0.9701})") << false << 0 << 0.0;
        QTest::newRow("target as text") << QByteArray(R"({"targetRecall":"0.9"})") << false << 0 << 0.0;
    }

    void choiceFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        const ScheduleChoice stored{ScheduleChoice::Kind::adaptive, 0.85};
        try {
            const ScheduleChoice read = ScheduleChoice::fromJson(QJsonDocument::fromJson(json).object(), stored);
            // Reaching this line on a row marked as refused means nothing was thrown, which fails
            // the test.
            QVERIFY(accepted);
            QTEST(int(read.kind), "kind");
            QTEST(read.targetRecall, "targetRecall");
        } catch (const ScheduleChoiceError &error) {
            QVERIFY2(!accepted, qPrintable(error.reason()));
            QVERIFY(!error.reason().isEmpty());
        }
    }

    // Older writers leave the memory out; a newer one's is read.
    void scheduleFromJson()
    {
        QJsonObject json{{"grade", 4}, {"interval", 6}, {"repetition", 2}, {"ease", 2.36},
                         {"lastChange", "2026-03-05T23:30:00.000-02:00"}};
        QCOMPARE(Schedule::fromJson(json), (Schedule{4, 6, 2, 2.36, json["lastChange"].toString(), 0, 0}));
        json.insert("stability", 7.5);
        json.insert("difficulty", 3.25);
        const Schedule read = Schedule::fromJson(json);
        QCOMPARE(read, (Schedule{4, 6, 2, 2.36, json["lastChange"].toString(), 7.5, 3.25}));
        QCOMPARE(Schedule::fromJson(read.toJson()), read);
        // A missing stability reads as 0, but one of the wrong type throws.
        json.insert("stability", "high");
        QVERIFY_THROWS_EXCEPTION(JsonMemberError, Schedule::fromJson(json));
    }

    // The UTC day of the last change plus the interval.
    void due_data()
    {
        QTest::addColumn<QString>("lastChange");
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<QString>("due");
        QTest::newRow("UTC") << QStringLiteral("2026-03-05T14:07:09.123Z") << qint64(6) << QStringLiteral("2026-03-11");
        QTest::newRow("without zone") << QStringLiteral("2026-03-05T23:59:59") << qint64(1) << QStringLiteral("2026-03-06");
        // 23:30 at -02:00 is 01:30 UTC on March 6, so one day later is March 7, not March 6.
        QTest::newRow("an offset past midnight UTC") << QStringLiteral("2026-03-05T23:30:00-02:00") << qint64(1)
                                                     << QStringLiteral("2026-03-07");
        QTest::newRow("across a year") << QStringLiteral("2026-12-30T08:00:00Z") << qint64(400) << QStringLiteral("2028-02-03");
        QTest::newRow("unreadable") << QStringLiteral("yesterday") << qint64(1) << QString();
    }

    void due()
    {
        QFETCH(QString, lastChange);
        QFETCH(qint64, interval);
        const Schedule schedule{.interval = interval, .lastChange = lastChange};
        QTEST(schedule.due(), "due");
    }
};

QTEST_GUILESS_MAIN(ScheduleStepTest)
#include "schedule.step.test.moc"

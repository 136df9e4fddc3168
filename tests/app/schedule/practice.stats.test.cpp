/*
 * Feeds hand-built journals and schedules to PracticeStats and compares the counts, streaks,
 * recall shares and forecast that come back. Each test passes the same clock, so the expected
 * indices are fixed: today is the last day of the year and month lists and the first day of the
 * forecast. Journal times are UTC text while results are grouped by Berlin day, so the cases near
 * midnight show whether the conversion holds. The journal and the schedules are separate inputs,
 * and a test leaves empty the one it does not need.
 */
#include "services/practice.journal.h"
#include "services/practice.stats.h"

#include <QTest>
#include <numeric>

namespace {

// On the dates practised here Berlin is one hour ahead of UTC, so a local day runs from 23:00 UTC
// to 23:00 UTC.
const QTimeZone berlin("Europe/Berlin");

// 10 March 2024, a Sunday, 12:00 in Berlin.
ScheduleClock noonOn10March()
{
    return {readUtcTimeStamp(QStringLiteral("2024-03-10T11:00:00Z")), berlin};
}

// The time stays plain text, so a test can also pass one that cannot be read. Each change is for
// item 1; the grade decides the column of the month by mode.
PracticeChange practised(const QString &utc, qint64 grade = 3)
{
    return PracticeChange(0, 1, Schedule{grade, 1, 1, 2.5, utc});
}

// With the default last change on 9 March, the due day is the 9th plus the interval: 1 falls on
// today, 6 on 15 March.
Practice schedule(qint64 interval, const QString &lastChange = QStringLiteral("2024-03-09T09:00:00Z"))
{
    return Practice(0, 1, Schedule{3, interval, 1, 2.5, lastChange});
}

int sum(const QList<int> &counts)
{
    return std::accumulate(counts.cbegin(), counts.cend(), 0);
}

} // namespace

class PracticeStatsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyJournal()
    {
        const PracticeStats stats = PracticeStats::from({}, {}, noonOn10March());
        QCOMPARE(stats.practices, qint64(0));
        QCOMPARE(stats.currentStreak, 0);
        QCOMPARE(stats.longestStreak, 0);
        // 10 March is a Sunday, so its week began on Monday 4 March; 364 days earlier is 6 March
        // 2023.
        QCOMPARE(stats.yearStart, QDate(2023, 3, 6)); // the Monday 52 weeks before this week's
        // 53 full weeks, 371 days, because today closes its week. Index 370 is today.
        QCOMPARE(stats.yearCounts.size(), qsizetype(52 * 7 + 7));
        QCOMPARE(sum(stats.yearCounts), 0);
        QCOMPARE(stats.monthByMode.size(), qsizetype(30));
        // The round brackets matter: they make 14 zeros, where braces would make a list of the two
        // numbers 14 and 0.
        QCOMPARE(stats.forecast, QList<int>(14, 0));
        QCOMPARE(stats.fresh + stats.learning + stats.mature, 0);
    }

    // Days are Berlin's: 23:30 UTC is already the next day there.
    void streaksAcrossMidnightLocalTime_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("longest");
        QTest::newRow("8th, 9th and today") << QStringList{"2024-03-08T08:00:00Z", "2024-03-09T08:00:00Z",
                                                           "2024-03-10T08:00:00Z"}
                                            << 3 << 3;
        QTest::newRow("up to yesterday, today not yet") << QStringList{"2024-03-08T08:00:00Z",
                                                                       "2024-03-09T08:00:00Z"}
                                                        << 2 << 2;
        QTest::newRow("ended two days ago") << QStringList{"2024-03-07T08:00:00Z", "2024-03-08T08:00:00Z"} << 0
                                            << 2;
        // 23:30 UTC on the 8th is already the 9th in Berlin: a streak there,
        // not in UTC days.
        QTest::newRow("just after midnight in Berlin") << QStringList{"2024-03-08T23:30:00Z", "2024-03-10T08:00:00Z"}
                                                       << 2 << 2;
        // 22:30 UTC on the 8th is still the 8th there, 23:30 UTC on the 9th the 10th.
        QTest::newRow("a day apart in UTC, two in Berlin") << QStringList{"2024-03-08T22:30:00Z",
                                                                          "2024-03-09T23:30:00Z"}
                                                           << 1 << 1;
        // 1 to 4 March is a run of four, 9 and 10 March a run of two. The longest run need not be
        // the current one.
        QTest::newRow("a gap in the middle") << QStringList{"2024-03-01T08:00:00Z", "2024-03-02T08:00:00Z",
                                                            "2024-03-03T08:00:00Z", "2024-03-04T08:00:00Z",
                                                            "2024-03-09T08:00:00Z", "2024-03-10T08:00:00Z"}
                                             << 2 << 4;
        // Four practices on two days, newest first: the streak counts days and does not depend on
        // the journal's order.
        QTest::newRow("out of order, twice a day") << QStringList{"2024-03-10T08:00:00Z", "2024-03-09T08:00:00Z",
                                                                  "2024-03-10T09:00:00Z", "2024-03-09T07:00:00Z"}
                                                   << 2 << 2;
    }

    void streaksAcrossMidnightLocalTime()
    {
        QFETCH(QStringList, times);
        QFETCH(int, current);
        QFETCH(int, longest);
        QList<PracticeChange> journal;
        for (const QString &time : times)
            journal.append(practised(time));
        const PracticeStats stats = PracticeStats::from(journal, {}, noonOn10March());
        QCOMPARE(stats.currentStreak, current);
        QCOMPARE(stats.longestStreak, longest);
        // Practices are counted singly even where several share a day, so the row with two a day
        // expects 4 here and a streak of 2.
        QCOMPARE(stats.practices, qint64(times.size()));
    }

    // The share of words from memory is pooled over the day's typing and
    // speaking; rearranging and study add nothing, and neither do days
    // outside the 30 or a local day's edge crossed in UTC.
    void recallIsTheDaysShareOfWordsFromMemory()
    {
        // Builds a journal row with typing or speaking detail. An absent fromMemory is different
        // from 0: absent leaves the row out of the share, 0 counts its words as not recalled.
        const auto row = [](const QString &utc, std::optional<qint64> fromMemory, qint64 words,
                            std::optional<qint64> corrections = std::nullopt) {
            JournalRow journalRow{{}, practised(utc), {}, {}};
            journalRow.detail.words = words;
            journalRow.detail.fromMemory = fromMemory;
            journalRow.detail.corrections = corrections;
            return journalRow;
        };
        const QList<JournalRow> journal{
            row(QStringLiteral("2024-03-10T08:00:00Z"), 48, 50),
            row(QStringLiteral("2024-03-10T09:00:00Z"), 20, 30),
            row(QStringLiteral("2024-03-10T09:30:00Z"), std::nullopt, 30, 3), // rearranged
            row(QStringLiteral("2024-03-08T23:30:00Z"), 0, 10), // 9 March in Berlin
            row(QStringLiteral("2024-02-01T10:00:00Z"), 1, 10), // before the 30 days
            {{}, practised(QStringLiteral("2024-03-07T10:00:00Z")), {}, {}}, // looked over
        };
        const QList<std::optional<double>> recall = PracticeStats::monthRecallOf(journal, noonOn10March());
        QCOMPARE(recall.size(), PracticeStats::monthDays);
        // (48 + 20) / (50 + 30) = 0.85. Averaging the two rows' own shares would give about 0.81,
        // and counting the 30 rearranged words would give 68 / 110. The comparison is exact, so
        // the expected value is written as the same division.
        QCOMPARE(recall.at(29), std::optional(68.0 / 80.0));
        // Nothing recalled out of 10 words is a share of 0, not a day without a value.
        QCOMPARE(recall.at(28), std::optional(0.0));
        // The other 28 days hold no value, 7 March among them: its row has no words to take a
        // share of.
        QCOMPARE(std::count(recall.cbegin(), recall.cend(), std::nullopt), PracticeStats::monthDays - 2);
    }

    void oneDayWith200Practices()
    {
        QList<PracticeChange> journal;
        // One practice a minute from 00:00 to 03:19 UTC, which is 01:00 to 04:19 in Berlin, so all
        // 200 stay on 9 March.
        for (int i = 0; i < 200; ++i)
            journal.append(practised(readUtcTimeStamp(QStringLiteral("2024-03-09T00:00:00Z"))
                                         .addSecs(i * 60)
                                         .toString(Qt::ISODateWithMs),
                                     1 + i % 6));
        const PracticeStats stats = PracticeStats::from(journal, {}, noonOn10March());
        QCOMPARE(stats.practices, qint64(200));
        QCOMPARE(sum(stats.yearCounts), 200);
        // 9 March is index 369, the day before the last.
        QCOMPARE(stats.yearCounts.at(stats.yearStart.daysTo(QDate(2024, 3, 9))), 200);
        const auto &yesterday = stats.monthByMode.at(28);
        QCOMPARE(std::accumulate(yesterday.cbegin(), yesterday.cend(), 0), 200);
        // The two left over, i = 198 and 199, have grades 1 and 2, so grade 1 reaches 34 and grade
        // 6 stays at 33. Grade g is counted at index g - 1.
        QCOMPARE(yesterday.at(0), 34); // grades 1 … 6 in turn: 200 = 6 × 33 + 2
        QCOMPARE(yesterday.at(5), 33);
        // Today has no practice, yet the run that ended yesterday still counts as current.
        QCOMPARE(stats.currentStreak, 1);
        QCOMPARE(stats.longestStreak, 1);
    }

    // The month by mode keeps only the last 30 days; rows it cannot read are
    // left out and counted.
    void monthAndUnreadableRows()
    {
        // 10 February is the first of the 30 days and 9 February the last one outside them, so the
        // pair pins the edge of the month.
        const QList<PracticeChange> journal{practised(QStringLiteral("2024-02-10T08:00:00Z"), 2),
                                            practised(QStringLiteral("2024-02-09T08:00:00Z"), 2),
                                            practised(QStringLiteral("2024-03-10T08:00:00Z"), 6),
                                            practised(QStringLiteral("garbage"), 6)};
        const PracticeStats stats = PracticeStats::from(journal, {}, noonOn10March());
        QCOMPARE(stats.monthStart, QDate(2024, 2, 10));
        // Exactly 1 shows that the grade of 9 February is dropped and not added to the first day.
        QCOMPARE(stats.monthByMode.first().at(1), 1);
        QCOMPARE(stats.monthByMode.last().at(5), 1);
        // The practice before the month still counts in the total; the unreadable one is counted
        // apart.
        QCOMPARE(stats.practices, qint64(3));
        QCOMPARE(stats.unreadable, qint64(1));
    }

    void stagesAndForecast()
    {
        // Nine schedules, each in one stage: 2 + 5 + 2. The intervals 20 and 21 sit on either side
        // of the border between learning and mature.
        const QList<Practice> schedules{schedule(0),        schedule(1),  schedule(6),
                                        schedule(20),       schedule(21), schedule(400),
                                        schedule(1, "bad"), schedule(-4), schedule(1, "2024-03-01T09:00:00Z")};
        const PracticeStats stats = PracticeStats::from({}, schedules, noonOn10March());
        QCOMPARE(stats.fresh, 2);    // interval 0 and the negative one
        QCOMPARE(stats.learning, 5); // 1, 6, 20, the unreadable and the overdue
        QCOMPARE(stats.mature, 2);   // 21, 400
        // Intervals 20, 21 and 400 fall due after the 14 days, so the forecast adds up to 6, not
        // 9. What is overdue or has no readable date is put on today.
        QList<int> forecast(14, 0);
        forecast[0] = 5; // new, due today (9th + 1), unreadable, negative, overdue
        forecast[5] = 1; // 9th + 6
        QCOMPARE(stats.forecast, forecast);
    }
};

// Runs the tests without a GUI. The moc file must be included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(PracticeStatsTest)
#include "practice.stats.test.moc"

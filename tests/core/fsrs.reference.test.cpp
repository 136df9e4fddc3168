/*
 * Parses a CSV of reviews into named sequences and replays each one as its own data row. The
 * replay turns the reviews into fold steps, folds them from a default Schedule in one call, and
 * compares the trail with the table review by review. An early error thus shows at the review
 * where it first appears, not just in the final state.
 */
#include "schedule.fold.h"

#include <QFile>
#include <QtTest>

// The adaptive fold against the reference scheduler: every review of every
// sequence in fsrs_reference/fsrs6.reference.csv (see its README) gives the
// same stability and difficulty to 1e-4 and the same interval in days.
class FsrsReferenceTest : public QObject
{
    Q_OBJECT

    struct Review
    {
        QString at;
        qint64 rating = 0;
        double stability = 0;
        double difficulty = 0;
        qint64 interval = 0;
    };

    struct Sequence
    {
        double targetRecall = 0;
        QList<Review> reviews;
    };

    // The sequences by name, in the order the table lists them.
    static QList<std::pair<QString, Sequence>> table()
    {
        QFile file(QStringLiteral(FSRS_REFERENCE_TABLE));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", FSRS_REFERENCE_TABLE);
        QList<std::pair<QString, Sequence>> sequences;
        file.readLine(); // the header
        while (!file.atEnd()) {
            const QStringList cells = QString::fromUtf8(file.readLine()).trimmed().split(u',');
            // Cells are name, target recall, time, rating, stability, difficulty and interval. The
            // split knows no quoting, so a comma inside a cell, or a blank line (one empty cell),
            // aborts the run.
            if (cells.size() != 7)
                qFatal("a row of the reference table has %d cells", int(cells.size()));
            // Only the previous name is compared, so the rows of a sequence must stand together.
            // Target recall is taken from the first of them.
            if (sequences.isEmpty() || sequences.constLast().first != cells[0])
                sequences.append({cells[0], Sequence{cells[1].toDouble(), {}}});
            sequences.last().second.reviews.append(
                {cells[2], cells[3].toLongLong(), cells[4].toDouble(), cells[5].toDouble(), cells[6].toLongLong()});
        }
        return sequences;
    }

private Q_SLOTS:
    void matchesTheReference_data()
    {
        QTest::addColumn<double>("targetRecall");
        QTest::addColumn<QList<Review>>("reviews");
        const auto sequences = table();
        QVERIFY(sequences.size() >= 30);
        for (const auto &[name, sequence] : sequences)
            QTest::newRow(qPrintable(name)) << sequence.targetRecall << sequence.reviews;
    }

    void matchesTheReference()
    {
        QFETCH(double, targetRecall);
        QFETCH(QList<Review>, reviews);
        QList<FoldStep> steps;
        for (const Review &review : reviews) {
            // The running index ("0", "1", ...) gives each step of a sequence its own id.
            const FoldStep step{utcMSecsOf(review.at), QString::number(steps.size()), 4, review.at, std::nullopt,
                                review.rating};
            steps.append(step);
        }
        const QList<Schedule> trail =
            foldTrail(Schedule{}, steps, ScheduleChoice{ScheduleChoice::Kind::adaptive, targetRecall});
        // One schedule per review is required before trail.at(i) may be indexed below.
        QCOMPARE(trail.size(), reviews.size());
        for (qsizetype i = 0; i < reviews.size(); ++i) {
            const Review &expected = reviews.at(i);
            const Schedule &got = trail.at(i);
            const QByteArray where = QByteArray("review ") + QByteArray::number(i + 1) + " at " + expected.at.toUtf8();
            // A NaN fails this too, since comparing it with < gives false.
            QVERIFY2(qAbs(got.stability - expected.stability) < 1e-4,
                     where + ": stability " + QByteArray::number(got.stability, 'f', 8));
            QVERIFY2(qAbs(got.difficulty - expected.difficulty) < 1e-4,
                     where + ": difficulty " + QByteArray::number(got.difficulty, 'f', 8));
            QVERIFY2(got.interval == expected.interval, where + ": interval " + QByteArray::number(got.interval));
        }
    }
};

QTEST_GUILESS_MAIN(FsrsReferenceTest)
#include "fsrs.reference.test.moc"

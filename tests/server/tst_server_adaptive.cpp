/*
 * Sends practice events for one user, Cara, to a running server and checks the schedule that comes
 * back and the journal rows kept. initTestCase() has to run first: it starts the server, switches
 * Cara to the adaptive schedule and collects the library's item ids. The tests share that server
 * and her journal, so they keep apart by taking a new item from freshItem() and new event ids from
 * nextId(). Bodies are built by review() and study(), completed and posted by grade(), and read
 * back with historyRows().
 */
#include "json_helpers.h"
#include "test_server.h"

#include <QtTest>

// Grades under the adaptive schedule through the real server: the rating
// read from each event, the FSRS-6 memory and interval it leaves (the
// numbers are the reference scheduler's, tests/core/fsrs_reference), and
// what each event saw of memory kept in the journal.
class ServerAdaptiveTest : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QNetworkCookie m_cara;
    QList<qint64> m_items;
    // Index into m_items of the next unused item; it only moves forward, so that no item is handed
    // out twice by freshItem().
    int m_nextItem = 0;
    int m_nextEvent = 0;

    // A well-formed UUID with the counter as its last 12 digits: the first ends in 000000000001. A
    // new id per event matters because the server takes a known id as a repeat or a conflict.
    QString nextId() { return QString("7a2b3c4d-5e6f-4a8b-9c0d-%1").arg(++m_nextEvent, 12, 10, QChar('0')); }

    // Day 0 is 2026-03-01; reviews fall at 08:00 UTC unless said.
    static QString at(int day, int hour = 8)
    {
        // Days past the end of March carry over: at(43) is 2026-04-13T08:00:00.000Z. The first ten
        // characters are the date alone, the form the "due" column has.
        return QDateTime(QDate(2026, 3, 1).addDays(day), QTime(hour, 0), Qt::UTC).toString(Qt::ISODateWithMs);
    }

    // The grade stays at 4 by default while recall varies, so the rows below show that recall, not
    // the grade, decides the rating.
    static QJsonObject review(int day, double recall, qint64 grade = 4)
    {
        return {{"grade", grade}, {"at", at(day)}, {"recall", recall}};
    }

    // Has neither recall nor rating, which is what makes the server treat the event as study and
    // leave memory alone.
    static QJsonObject study(int day, qint64 grade = 1) { return {{"grade", grade}, {"at", at(day)}}; }

    // Takes the body by value, so the ids are added to a copy and the caller can send the same
    // event again under other ids.
    TestServer::Reply grade(QJsonObject body, const QString &eventId, qint64 itemId)
    {
        body.insert("id", eventId);
        body.insert("itemId", itemId);
        return m_server.request("POST", "practice/Grade", toJson(body), m_cara);
    }

    // Gives an item without events, put on Cara's list because an item off the list cannot be
    // graded. The 13 rows of eventSequences and the one other caller take 14 items, within the 20
    // that initTestCase() demands.
    qint64 freshItem()
    {
        const qint64 itemId = m_items.at(m_nextItem++);
        m_server.request("POST", "practice/Create", QByteArray::number(itemId), m_cara);
        return itemId;
    }

    // History covers Cara's whole journal, so rows of other tests' items are filtered out. The
    // order of the answer is kept: callers rely on the latest event being last.
    QList<QJsonObject> historyRows(qint64 itemId)
    {
        QList<QJsonObject> rows;
        const QJsonObject page = jsonObject(m_server.request("GET", "practice/History", {}, m_cara).body);
        for (const QJsonValue &row : page["rows"].toArray()) {
            if (row["itemId"].toInteger() == itemId)
                rows.append(row.toObject());
        }
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_cara = m_server.signIn("cara@example.org");
        // Has to come before the first grade. tst_server_grades.cpp leaves this setting alone, and
        // its schedules follow superMemo2.
        const auto settings = m_server.request("PUT", "user/settings", R"({"schedule":"adaptive"})", m_cara);
        QCOMPARE(settings.status, 200);
        for (const QJsonValue &tag : jsonArray(m_server.request("GET", "tag/get", {}, m_cara).body)) {
            const auto items = jsonArray(
                m_server.request("GET", QString("item/getByTag/%1").arg(tag["id"].toInteger()), {}, m_cara).body);
            for (const QJsonValue &item : items) {
                // An item with several tags is listed under each of them. Kept twice, it would be
                // handed out twice by freshItem(), the second time with a history.
                if (!m_items.contains(item["item"]["id"].toInteger()))
                    m_items.append(item["item"]["id"].toInteger());
            }
        }
        QVERIFY(m_items.size() >= 20);
    }

    void eventSequences_data()
    {
        QTest::addColumn<QList<QJsonObject>>("events");
        QTest::addColumn<double>("stability");
        QTest::addColumn<double>("difficulty");
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<qint64>("repetition");
        QTest::addColumn<QString>("due");

        // What a first review leaves, for ratings 1 to 4 in order: stability, difficulty, interval
        // in days and repetition. Again still gives an interval of 1, though its stability is only
        // 0.212, and leaves repetition at 0.
        const QList<std::tuple<const char *, double, double, qint64, qint64>> first{
            {"Again", 0.212, 6.4133, 1, 0},
            {"Hard", 1.2931, 5.11217071, 1, 1},
            {"Good", 2.3065, 2.11810397, 2, 1},
            {"Easy", 8.2956, 1.0, 8, 1},
        };
        // The due day is counted from day 0, so the review has to fall on day 0. For Easy, an
        // interval of 8 gives 2026-03-09.
        const auto firstReview = [&](const char *name, int rating, const QList<QJsonObject> &events) {
            const auto &[label, stability, difficulty, interval, repetition] = first.at(rating - 1);
            QTest::addRow("%s: %s", name, label)
                << events << stability << difficulty << interval << repetition << at(interval).left(10);
        };
        // These four rows sit on both sides of the limits: below 0.6 is Again, from 0.6 Hard, from
        // 0.95 Good.
        firstReview("recall 0.59", 1, {review(0, 0.59)});
        firstReview("recall 0.6", 2, {review(0, 0.6)});
        firstReview("recall 0.9499", 2, {review(0, 0.9499)});
        firstReview("recall 0.95", 3, {review(0, 0.95)});
        firstReview("all recalled is never Easy", 3, {review(0, 1.0)});
        firstReview("an outright rating wins over recall", 4, {QJsonObject{{"grade", 6}, {"at", at(0)}, {"recall", 0.1}, {"rating", 4}}});
        firstReview("an outright Again wins over full recall", 1, {QJsonObject{{"grade", 6}, {"at", at(0)}, {"recall", 1.0}, {"rating", 1}}});
        firstReview("study first starts no memory", 3, {study(0), study(0, 3), review(0, 1.0)});

        QTest::newRow("study alone: a new item is due the next day")
            << QList<QJsonObject>{study(0)} << 0.0 << 0.0 << qint64(1) << qint64(0) << at(1).left(10);
        // The study on day 5 falls after the due day, yet due stays at day 2, 2026-03-03.
        QTest::newRow("study leaves a known memory and its due day")
            << QList<QJsonObject>{review(0, 1.0), study(1), study(5, 2)} << 2.3065 << 2.11810397 << qint64(2)
            << qint64(1) << at(2).left(10);
        // Due counts from the latest review: day 2 plus 11 days is day 13, 2026-03-14.
        QTest::newRow("a second review two days on")
            << QList<QJsonObject>{review(0, 1.0), review(2, 0.97)} << 10.96433194 << 2.11121424 << qint64(11)
            << qint64(2) << at(13).left(10);
        // Recall 0.2 on day 42 is a lapse and sets repetition back to 0; the pass on day 43 makes
        // it 1. Due is day 43 plus 5, 2026-04-18.
        QTest::newRow("a lapse after a month, then a pass")
            << QList<QJsonObject>{review(0, 1.0), review(2, 1.0), review(12, 1.0), review(42, 0.2), review(43, 0.96)}
            << 4.79247221 << 7.37781418 << qint64(5) << qint64(1) << at(48).left(10);
        // The second review comes eight hours after the first, on the same day. Recall 0.5 makes
        // it a lapse, so repetition ends at 0, and due is day 2 plus 3.
        QTest::newRow("a lapse the same day")
            << QList<QJsonObject>{review(0, 1.0), QJsonObject{{"grade", 4}, {"at", at(2, 10)}, {"recall", 1.0}},
                                  QJsonObject{{"grade", 4}, {"at", at(2, 18)}, {"recall", 0.5}}}
            << 3.32528589 << 7.39223814 << qint64(3) << qint64(0) << at(5).left(10);
    }

    // Each sequence, sent in order, leaves the schedule the reference gives.
    void eventSequences()
    {
        QFETCH(QList<QJsonObject>, events);
        const qint64 item = freshItem();
        TestServer::Reply last;
        for (const QJsonObject &event : events) {
            last = grade(event, nextId(), item);
            QCOMPARE(last.status, 200);
        }
        const QJsonObject schedule = jsonObject(last.body);
        QFETCH(double, stability);
        QFETCH(double, difficulty);
        // The expected numbers have at most eight decimals, so they are compared within 1e-6; a
        // failure prints the server's value to eight.
        QVERIFY2(qAbs(schedule["stability"].toDouble() - stability) < 1e-6,
                 QByteArray::number(schedule["stability"].toDouble(), 'f', 8));
        QVERIFY2(qAbs(schedule["difficulty"].toDouble() - difficulty) < 1e-6,
                 QByteArray::number(schedule["difficulty"].toDouble(), 'f', 8));
        // QTEST compares with the column of that name and needs the same type, hence the qint64
        // casts in the rows.
        QTEST(schedule["interval"].toInteger(), "interval");
        QTEST(schedule["repetition"].toInteger(), "repetition");
        QTEST(schedule["due"].toString(), "due");
        // The schedule repeats the last event's own grade, even where recall or a rating decided
        // the outcome or the event was only study.
        QCOMPARE(schedule["grade"].toInteger(), events.constLast()["grade"].toInteger());
        const QJsonObject kept = historyRows(item).constLast();
        QCOMPARE(kept["stability"].toDouble(), schedule["stability"].toDouble());
        QCOMPARE(kept["difficulty"].toDouble(), schedule["difficulty"].toDouble());
    }

    // What a practice saw of memory comes back in History as it was sent;
    // study rows carry none of it.
    void recallRatingAndDetailAreKept()
    {
        const qint64 item = freshItem();
        // The numbers agree with each other: 9 of 12 words from memory is the recall of 0.75.
        // Recall alone would read as Hard, so the rating of 3 is a value of its own to be kept.
        const QJsonObject detail{{"words", 12}, {"fromMemory", 9}, {"corrections", 2}, {"firstLetters", true}};
        const QString reviewed = nextId();
        QCOMPARE(grade({{"grade", 6}, {"at", at(0)}, {"recall", 0.75}, {"rating", 3}, {"detail", detail}}, reviewed, item)
                     .status,
                 200);
        const QString studied = nextId();
        QCOMPARE(grade(study(1), studied, item).status, 200);
        const QList<QJsonObject> rows = historyRows(item);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["eventId"].toString(), reviewed);
        QCOMPARE(rows[0]["recall"].toDouble(), 0.75);
        QCOMPARE(rows[0]["rating"].toInteger(), 3);
        QCOMPARE(rows[0]["detail"].toObject(), detail);
        QCOMPARE(rows[1]["eventId"].toString(), studied);
        // Asks whether the member exists, since reading a missing one would give 0 or an empty
        // object and look like a stored value.
        for (const char *absent : {"recall", "rating", "detail"})
            QVERIFY2(!rows[1].contains(absent), absent);
    }

    void badMemoryIsRefused_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::newRow("recall above 1") << QJsonObject{{"recall", 1.5}};
        QTest::newRow("recall below 0") << QJsonObject{{"recall", -0.1}};
        QTest::newRow("recall as text") << QJsonObject{{"recall", "most"}};
        QTest::newRow("rating 0") << QJsonObject{{"rating", 0}};
        QTest::newRow("rating 5") << QJsonObject{{"rating", 5}};
        QTest::newRow("rating 2.5") << QJsonObject{{"rating", 2.5}};
        QTest::newRow("detail not an object") << QJsonObject{{"detail", 12}};
        QTest::newRow("detail with an unknown count") << QJsonObject{{"detail", QJsonObject{{"guesses", 3}}}};
        // Each count is valid by itself; it is the pair, 5 from memory out of 4 words, that is
        // refused.
        QTest::newRow("more from memory than words")
            << QJsonObject{{"detail", QJsonObject{{"words", 4}, {"fromMemory", 5}}}};
        QTest::newRow("a negative count") << QJsonObject{{"detail", QJsonObject{{"corrections", -1}}}};
    }

    // Refused with the reason and not kept: the same id with a sound body
    // is then a first arrival, not a conflict.
    void badMemoryIsRefused()
    {
        QFETCH(QJsonObject, extra);
        // One item serves every row. Each row ends with an accepted grade, so its journal grows,
        // and the check below looks for the event id instead of counting rows.
        const qint64 item = m_items.constFirst();
        m_server.request("POST", "practice/Create", QByteArray::number(item), m_cara);
        QJsonObject body = review(30, 0.9);
        // insert() replaces a member already there, so an extra "recall" takes the place of the
        // sound 0.9, while "rating" and "detail" are added beside it.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        const QString eventId = nextId();
        const auto refused = grade(body, eventId, item);
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.headerValues("Kardia-Refusal"), QList<QByteArray>{"1"});
        QVERIFY(!errorReason(refused.body).isEmpty());
        for (const QJsonObject &row : historyRows(item))
            QVERIFY(row["eventId"].toString() != eventId);
        // Had the refused body been kept, this one would differ from it under the same id and be
        // answered 409.
        QCOMPARE(grade(review(30, 0.9), eventId, item).status, 200);
    }
};

// The slots are run through the class's meta-object, so the moc output has to be included below,
// as the class is declared in a .cpp file.
QTEST_MAIN(ServerAdaptiveTest)
#include "tst_server_adaptive.moc"

// The practice list by the schedule, a review session and undo of a grade,
// through the screen classes against a fault server that serves a known list.
#include "practice_list_helpers.h"
#include "blocking_wait.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "shell.fixture.h"

#include "db/database.h"
#include "db/practicechanges.db.h"
#include "db/practices.dao.h"
#include "http/http.client.h"
#include "screens/practice/look.screen.h"
#include "screens/practice/practice.items.screen.h"
#include "screens/practice/practice.screen.h"
#include "screens/dialogs/confirm.dialog.h"
#include "screens/dialogs/dialogs.h"
#include "screens/practice/review.session.h"
#include "screens/stats/stats.screen.h"
#include "helpers/frame.scheduler.h"
#include "services/grade.undo.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QSignalSpy>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <chrono>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

const QString rootRoute = QStringLiteral("/rootScreen");

// A moment `days` before (negative: after) now, as the stores write it.
QString daysAgo(int days)
{
    return utcTimeStamp(system_clock::now() - hours(24 * days));
}

PracticeWithItemWithTags entry(qint64 id, qint64 grade, qint64 interval, const QString &lastChange)
{
    const QString stamp = QStringLiteral("2024-05-01T09:30:12");
    return {Practice(0, id, Schedule{grade, interval, interval > 0 ? 2 : 0, 2.5, lastChange}),
            ItemWithTags{Item(id, QStringLiteral("Item %1").arg(id), QStringLiteral("a b c d"), stamp, 0), {}, {}, {}}};
}



// A "practice/History" page of rows practised `daysAgo` days back.
QByteArray historyPage(const QList<int> &daysAgoList, const QByteArray &next)
{
    QStringList rows;
    for (int days : daysAgoList)
        rows.append(PracticeChange(days, 1, Schedule{1, 1, 1, 2.5, daysAgo(days)}).toJson());
    return FaultServer::response(200, "{\"next\":" + next + ",\"pageSize\":2,\"rows\":["
                                          + rows.join(QStringLiteral(",")).toUtf8() + "]}");
}

int sum(const QVariantList &counts)
{
    int total = 0;
    for (const QVariant &count : counts)
        total += count.toInt();
    return total;
}

QList<PracticeChange> journal()
{
    return blockingWait(db().run([](SqlConnection &connection) {
        return connection.select(QStringLiteral("SELECT * FROM practice_changes"), {}, PracticeChanges::read);
    }));
}

} // namespace

class ScheduleScreensTest : public QObject
{
    Q_OBJECT

    FaultServer m_server;

    NavService &nav() { return NavService::g(); }
    Navigator &stack() { return *nav().navigator(); }

    const FaultServer::Request *lastRequest(const QByteArray &method, const QByteArray &path) const
    {
        const auto &requests = m_server.requests();
        for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
            if (it->method == method && it->path == path)
                return &*it;
        }
        return nullptr;
    }

    // A new run whose server list is `entries`, with the Practice tab loaded.
    void startWith(const QList<PracticeWithItemWithTags> &entries)
    {
        m_server.answer("practice/Get", FaultServer::response(200, listJson(entries)));
        blockingWait(PracticeService::g().getAll());
    }

    // Completes Look Over on the screen on top, as the user would.
    void completeLookOver()
    {
        auto *choice = qobject_cast<PracticeScreen *>(stack().top());
        QVERIFY(choice);
        choice->_onModeSelected(0);
        auto *look = qobject_cast<LookScreen *>(stack().top());
        QVERIFY(look);
        look->setReadingTime(0ms);
        FrameScheduler::instance().frameDrawn();
        QTRY_VERIFY(look->completed());
        look->_done();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        blockingWait(initHttpClient());
        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(initDatabase());
    }

    void init()
    {
        startShell();
        startRun();
        m_server.clearRequests();
        gi.registerSingleton(std::make_unique<PracticeService>());
        gi.registerSingleton(std::make_unique<GradeUndo>());
        stack().push(rootRoute, stack().build(rootRoute, {}));
    }

    void cleanup() { stack().closeAll(); }

    void cleanupTestCase()
    {
        gi.reset();
        closeDatabase();
    }

    // In the server's order: later, new, overdue 1, due today, new,
    // overdue 4, never graded; on screen by the schedule, ties in that order.
    void listOrderChipsAndSummary()
    {
        startWith({entry(1, 3, 6, "2024-03-09T09:00:00.000Z"), entry(2, 0, 0, "2024-03-01T09:00:00.000Z"),
                   entry(3, 6, 1, "2024-03-08T09:00:00.000Z"), entry(4, 2, 1, "2024-03-09T22:00:00.000Z"),
                   entry(5, 0, 0, "2024-03-09T09:00:00.000Z"), entry(6, 4, 6, "2024-02-29T09:00:00.000Z"),
                   entry(7, 1, 1, "2024-03-10T09:00:00.000Z")});
        PracticeItemsScreen screen;
        // Noon on 10 March in Berlin, where 22:00 UTC on the 9th is the 9th still.
        screen.setClock([] {
            return ScheduleClock{readUtcTimeStamp(QStringLiteral("2024-03-10T11:00:00Z")), QTimeZone("Europe/Berlin")};
        });
        QTRY_VERIFY(!screen.items()->loading());
        const PracticeItemsModel &items = *screen.items();
        QCOMPARE(column(items, PracticeItemsModel::TitleRole),
                 (QStringList{"Item 6", "Item 3", "Item 4", "Item 2", "Item 5", "Item 7", "Item 1"}));
        QCOMPARE(column(items, PracticeItemsModel::DueChipRole),
                 (QStringList{"Overdue 4 days", "Overdue 1 day", "Due today", "New", "New", "Tomorrow", "In 5 days"}));
        QCOMPARE(column(items, PracticeItemsModel::LastModeIconRole),
                 (QStringList{"swap_vert", "keyboard", "mic", "", "", "visibility", "headset"}));
        QCOMPARE(screen.summary(), QStringLiteral("3 due · 2 new · 2 later"));
        QCOMPARE(screen.reviewCount(), 5);
    }

    // A grade moves the card at once; its undo moves it back, restores the
    // schedule, drops the journal row and tells the server.
    void gradeMovesTheCardAndUndoTakesItBack()
    {
        startWith({entry(1, 0, 0, daysAgo(1)), entry(2, 0, 0, daysAgo(1))});
        PracticeItemsScreen screen;
        QTRY_VERIFY(!screen.items()->loading());
        QCOMPARE(column(*screen.items(), PracticeItemsModel::TitleRole), (QStringList{"Item 1", "Item 2"}));
        const Practice before = blockingWait(db().practicesDao().get(1));

        QSignalSpy offered(&stack(), &Navigator::undoOffered);
        nav().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(screen.items()->items().at(0)));
        completeLookOver();
        QTRY_COMPARE(column(*screen.items(), PracticeItemsModel::TitleRole), (QStringList{"Item 2", "Item 1"}));
        QCOMPARE(column(*screen.items(), PracticeItemsModel::DueChipRole), (QStringList{"New", "Tomorrow"}));
        QCOMPARE(screen.summary(), QStringLiteral("0 due · 1 new · 1 later"));
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().first().toString(), QStringLiteral("Item 1 practised"));
        QVERIFY(GradeUndo::g().pending());
        QCOMPARE(journal().size(), 1);
        QTRY_VERIFY(lastRequest("POST", "practice/Grade"));
        const QJsonObject graded = QJsonDocument::fromJson(lastRequest("POST", "practice/Grade")->body).object();
        QCOMPARE(graded.value("grade").toInt(), 1);

        QSignalSpy withdrawn(&stack(), &Navigator::undoWithdrawn);
        stack().undo(); // the bar's button and Ctrl+Z
        QTRY_COMPARE(column(*screen.items(), PracticeItemsModel::TitleRole), (QStringList{"Item 1", "Item 2"}));
        QCOMPARE(withdrawn.size(), 1);
        QVERIFY(!GradeUndo::g().pending());
        QCOMPARE(blockingWait(db().practicesDao().get(1)), before);
        QCOMPARE(PracticeService::g().getItem(1)->practice, before);
        QCOMPARE(journal().size(), 0);
        QTRY_VERIFY(lastRequest("POST", "practice/Undo"));
        // The undo names the grade by its event id alone.
        QCOMPARE(QJsonDocument::fromJson(lastRequest("POST", "practice/Undo")->body).object(),
                 (QJsonObject{{"id", graded.value("id")}}));

        // Taken back once: nothing more to take back.
        QVERIFY(!blockingWait(GradeUndo::g().undo()));
    }

    // The offer stands for its time only.
    void undoExpires()
    {
        startWith({entry(1, 0, 0, daysAgo(1))});
        GradeUndo::g().setShownFor(50ms);
        QSignalSpy withdrawn(&stack(), &Navigator::undoWithdrawn);
        QSignalSpy pending(&GradeUndo::g(), &GradeUndo::pendingChanged);
        nav().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(PracticeService::g().getItem(1)->itemWithTags));
        completeLookOver();
        QTRY_COMPARE(withdrawn.size(), 1);
        QCOMPARE(pending.size(), 2); // offered, then withdrawn
        QVERIFY(!GradeUndo::g().pending());
        stack().undo();
        QVERIFY(!blockingWait(GradeUndo::g().undo()));
        QCOMPARE(journal().size(), 1);
        QVERIFY(!lastRequest("POST", "practice/Undo"));
    }

    // The offer stays with the mode choice shown after the grade and goes,
    // with Ctrl+Z, once the user moves on from it.
    void undoBelongsToTheScreenShownAfterTheGrade()
    {
        startWith({entry(1, 0, 0, daysAgo(1))});
        nav().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(PracticeService::g().getItem(1)->itemWithTags));
        auto *choice = stack().top();
        QSignalSpy withdrawn(&stack(), &Navigator::undoWithdrawn);
        completeLookOver();
        QTRY_COMPARE(stack().top(), choice);
        QCoreApplication::processEvents();
        QVERIFY(GradeUndo::g().pending());
        QCOMPARE(withdrawn.size(), 0);

        nav().to(QStringLiteral("/settingsScreen"));
        QTRY_VERIFY(!GradeUndo::g().pending());
        QCOMPARE(withdrawn.size(), 1);
        QCOMPARE(journal().size(), 1);
    }

    // Overdue first, then new; the later item is not part of the review. Each
    // mode choice marks the suggested mode and says what follows; "End
    // review" ends on a summary.
    void reviewGoesFromItemToItem()
    {
        startWith({entry(1, 0, 0, daysAgo(1)), entry(2, 0, 5, daysAgo(0)), entry(3, 3, 3, daysAgo(10)),
                   entry(4, 0, 0, daysAgo(2))});
        PracticeItemsScreen screen;
        QTRY_VERIFY(!screen.items()->loading());
        QCOMPARE(screen.reviewCount(), 3);

        screen.startReview();
        auto *first = qobject_cast<PracticeScreen *>(stack().top());
        QVERIFY(first);
        QVERIFY(first->inReview());
        QCOMPARE(first->title(), QStringLiteral("Item 3"));
        QCOMPARE(first->suggestedMode(), 3); // after Listen (grade 3) comes Rearrange
        QCOMPARE(first->nextLine(), QStringLiteral("Next: Item 1 · 2 left"));

        completeLookOver();
        // The next choice may reuse the memory of the last, so it is told by its title.
        const auto onTop = [this](const QString &title) {
            const auto *choice = qobject_cast<PracticeScreen *>(stack().top());
            return choice && choice->title() == title;
        };
        QTRY_VERIFY(onTop(QStringLiteral("Item 1")));
        auto *second = qobject_cast<PracticeScreen *>(stack().top());
        QCOMPARE(second->title(), QStringLiteral("Item 1"));
        QCOMPARE(second->suggestedMode(), 0); // new: Look Over
        QCOMPARE(second->nextLine(), QStringLiteral("Next: Item 4 · 1 left"));
        QCOMPARE(stack().depth(), 2); // the root screen and this mode choice
        // The grade of the item before can be taken back from here.
        QCoreApplication::processEvents();
        QVERIFY(GradeUndo::g().pending());

        completeLookOver();
        QTRY_VERIFY(onTop(QStringLiteral("Item 4")));
        auto *third = qobject_cast<PracticeScreen *>(stack().top());
        QCOMPARE(third->title(), QStringLiteral("Item 4"));
        QCOMPARE(third->nextLine(), QStringLiteral("Last item"));

        third->endReview();
        QTRY_VERIFY(qobject_cast<ConfirmDialog *>(stack().top()));
        auto *summary = qobject_cast<ConfirmDialog *>(stack().top());
        QCOMPARE(summary->message(), QStringLiteral("2 practised · more due today"));
        QCOMPARE(summary->confirmLabel(), QStringLiteral("Continue (1 left)"));
        QCOMPARE(screen.review()->practised(), 2);
        QVERIFY(!screen.review()->running());
        summary->answer(false); // "OK"
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(screen.reviewCount(), 1);
    }

    void reviewSummaryNamesTheNextDueDay()
    {
        startWith({entry(1, 0, 0, daysAgo(1)), entry(2, 0, 5, daysAgo(0))});
        PracticeItemsScreen screen;
        QTRY_VERIFY(!screen.items()->loading());
        screen.startReview();
        completeLookOver();
        QTRY_VERIFY(qobject_cast<AlertDialog *>(stack().top()));
        QCOMPARE(qobject_cast<AlertDialog *>(stack().top())->message(), QStringLiteral("1 practised · next due tomorrow"));
    }

    // What fell due during a review is offered at its end, over a list that
    // already shows the review's grades.
    void reviewOffersToContinueWithWhatFellDue()
    {
        // Grades are stamped with the real time, years after this clock: the
        // graded item is then far from due.
        startWith({entry(1, 0, 0, "2024-03-09T09:00:00.000Z"), entry(2, 3, 1, "2024-03-10T09:00:00.000Z")});
        PracticeItemsScreen screen;
        QDateTime now = readUtcTimeStamp(QStringLiteral("2024-03-10T11:00:00Z"));
        screen.setClock([&now] { return ScheduleClock{now, QTimeZone("Europe/Berlin")}; });
        QTRY_VERIFY(!screen.items()->loading());
        QCOMPARE(screen.reviewCount(), 1);
        screen.startReview();
        now = now.addDays(1); // item 2 falls due while item 1 is practised
        completeLookOver();
        QTRY_VERIFY(qobject_cast<ConfirmDialog *>(stack().top()));
        auto *summary = qobject_cast<ConfirmDialog *>(stack().top());
        QCOMPARE(summary->message(), QStringLiteral("1 practised · more due today"));
        QCOMPARE(summary->confirmLabel(), QStringLiteral("Continue (1 left)"));
        QCOMPARE(summary->cancelLabel(), QStringLiteral("OK"));
        QCOMPARE(screen.reviewCount(), 1);
        QCOMPARE(column(*screen.items(), PracticeItemsModel::TitleRole).first(), QStringLiteral("Item 2"));

        summary->answer(true);
        QTRY_VERIFY(qobject_cast<PracticeScreen *>(stack().top()));
        QCOMPARE(qobject_cast<PracticeScreen *>(stack().top())->title(), QStringLiteral("Item 2"));
        completeLookOver();
        QTRY_VERIFY(qobject_cast<AlertDialog *>(stack().top()));
        QVERIFY(qobject_cast<AlertDialog *>(stack().top())->message().startsWith(QStringLiteral("2 practised · next due in ")));
        QCOMPARE(screen.reviewCount(), 0);
    }

    // A history that stops part way shows what came, and says so; one that
    // never came is "missing", never a year without practice.
    void statsShowWhatCameWithTryAgain()
    {
        startWith({entry(1, 3, 6, daysAgo(1))});
        m_server.answer("practice/History", historyPage({2, 1}, "\"7\""));
        m_server.answer("practice/History?after=7", FaultServer::response(500, "SqlClient timeout"));
        StatsScreen screen;
        QVERIFY(screen.loading());
        QTRY_VERIFY(!screen.loading());
        QCOMPARE(screen.history(), QStringLiteral("partial"));
        QCOMPARE(sum(screen.yearCounts()), 2);
        QCOMPARE(screen.longestStreak(), 2);
        QCOMPARE(screen.stageSummary(), QStringLiteral("0 new, 1 learning, 0 mature"));

        m_server.answer("practice/History?after=7", historyPage({0}, "null"));
        screen.retry();
        QTRY_VERIFY(!screen.loading());
        QCOMPARE(screen.history(), QStringLiteral("complete"));
        QCOMPARE(sum(screen.yearCounts()), 3);
        QCOMPARE(screen.currentStreak(), 3);
        // The next 30 days under each schedule: a pair of counts for each day.
        QCOMPARE(screen.loads().size(), PracticeStats::loadDays);
        for (const QVariant &day : screen.loads())
            QCOMPARE(day.toList().size(), 2);

        m_server.answer("practice/History", FaultServer::response(500, "SqlClient timeout"));
        screen.retry();
        QTRY_VERIFY(!screen.loading());
        QCOMPARE(screen.history(), QStringLiteral("missing"));
    }

    // Outside a review the mode choice is as before: nothing marked, and a
    // completed mode comes back to it.
    void outsideAReviewNothingChanges()
    {
        startWith({entry(1, 3, 3, daysAgo(10))});
        nav().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(PracticeService::g().getItem(1)->itemWithTags));
        auto *choice = qobject_cast<PracticeScreen *>(stack().top());
        QVERIFY(!choice->inReview());
        QCOMPARE(choice->suggestedMode(), -1);
        QCOMPARE(choice->nextLine(), QString());
        completeLookOver();
        QTRY_COMPARE(stack().top(), choice);
    }
};

QTEST_GUILESS_MAIN(ScheduleScreensTest)
#include "schedule.screens.test.moc"

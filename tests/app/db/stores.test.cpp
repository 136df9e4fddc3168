/*
 * Runs the data access objects against a database file and checks what they return, what they
 * leave in the tables and which error text a refused write gives. init() starts a new run before
 * each test, so a test begins with empty tables and builds its own rows. Values made by item() and
 * tag() go in through one DAO call and are read back through another, while failureOf turns an
 * expected exception into text. Foreign keys are enforced, so items and tags have to exist before
 * links, practices and recordings refer to them.
 */
#include "db.fixture.h"
#include "db/items.dao.h"
#include "db/itemtags.dao.h"
#include "db/practice.list.dao.h"
#include "db/practicechanges.dao.h"
#include "db/practices.dao.h"
#include "db/recordings.dao.h"
#include "db/scriptures.dao.h"
#include "db/tags.dao.h"

using namespace Qt::StringLiterals;

namespace {

// One fixed time for the rows, so that expected and stored values compare equal.
const QString stamp = u"2024-05-01T09:30:12Z"_s;

// Everything but id and title is fixed, so two calls with the same arguments give equal items and
// can serve as both input and expectation.
Item item(qint64 id, const QString &title = u"Psalm 23"_s)
{
    return Item(id, title, u"The Lord is my shepherd"_s, stamp, 0);
}

// count is a parameter because the tests watch whether a given count is stored or dropped.
Tag tag(qint64 id, const QString &title = u"Poems"_s, qint64 count = 0)
{
    return Tag(id, title, stamp, 0, count);
}

// Reads the journal with plain SQL on the worker. There is no ORDER BY; the tests that call it
// expect a single row.
QList<PracticeChange> journal()
{
    return blockingWait(db().run([](SqlConnection &connection) {
        return connection.select(u"SELECT * FROM practice_changes"_s, {}, PracticeChanges::read);
    }));
}

} // namespace

class StoresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The file is kept between tests. The first statement after startRun rebuilds the tables, and
    // that removes the rows of the previous test.
    void init() { startRun(); }
    void cleanupTestCase() { closeDatabase(); }

    void itemTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("failure");
        QTest::newRow("100 characters") << QString(100, u'x') << QString();
        QTest::newRow("101 characters") << QString(101, u'x') << u"• title: Must at most be 100 characters long."_s;
        QTest::newRow("empty") << QString() << u"• title: Must at least be 1 characters long."_s;
    }

    // Invalid titles never reach the file, on insert or on replace.
    void itemTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, failure);
        ItemsDao &items = db().itemsDao();
        // The type matters: the title is refused by the integrity check, not by SQLite. A
        // DatabaseException would pass through failureOf and fail the test.
        const auto created = failureOf<InvalidDataException>(items.create(item(1, title)));
        QCOMPARE(created.has_value(), !failure.isEmpty());
        // The message opens with a heading, so only its end is compared. The newline in front
        // makes sure that the failure stands as a whole line.
        if (created)
            QVERIFY2(created->endsWith(u'\n' + failure), qPrintable(*created));
        QCOMPARE(blockingWait(items.get(1)).has_value(), failure.isEmpty());

        // A valid row for replace to aim at. After a refused replace it must still have its first
        // title.
        blockingWait(items.create(item(2)));
        QCOMPARE(failureOf<InvalidDataException>(items.replace(item(2, title))).has_value(), !failure.isEmpty());
        QCOMPARE(blockingWait(items.get(2))->title(), failure.isEmpty() ? title : item(2).title());
        // Tag titles obey the same limits of 1 to 100 characters.
        QCOMPARE(failureOf<InvalidDataException>(db().tagsDao().create(tag(3, title))).has_value(),
                 !failure.isEmpty());
    }

    void items()
    {
        ItemsDao &items = db().itemsDao();
        QCOMPARE(blockingWait(items.create(item(7))), item(7));
        QCOMPARE(blockingWait(items.get(7)), std::optional(item(7)));
        QCOMPARE(blockingWait(items.get(8)), std::optional<Item>());
        // create is a plain insert: a taken id fails and the row already there stays, as the next
        // line confirms.
        QCOMPARE(failureOf(items.create(item(7, u"Other"_s))), u"UNIQUE constraint failed: items.id"_s);
        QCOMPARE(blockingWait(items.getAll()), QList<Item>{item(7)});

        const Item edited(7, u"Psalm 23:1"_s, u"I shall not want"_s, u"2024-06-01T00:00:00Z"_s, 4);
        blockingWait(items.replace(edited));
        QCOMPARE(blockingWait(items.get(7)), std::optional(edited));
        // replace only updates. For an id without a row it changes nothing and reports no error,
        // so a caller can't rely on it to add an item.
        blockingWait(items.replace(item(99)));
        QCOMPARE(blockingWait(items.getAll()), QList<Item>{edited});

        // Left out, the key is assigned and changed_by takes its default.
        blockingWait(db().run([](SqlConnection &connection) {
            connection.insert(Items::info(), {{u"title"_s, u"A"_s}, {u"content"_s, u"B"_s}, {u"last_change"_s, stamp}});
        }));
        // The highest id in the table is 7, so SQLite assigns 8.
        QCOMPARE(blockingWait(items.get(8)), std::optional(Item(8, u"A"_s, u"B"_s, stamp, 0)));
    }

    // The item's links, practice row and recording go; its journal stays.
    void removeItem()
    {
        // Two items share tag 5, so that the test can tell whether removing item 1 touches the
        // link of item 2.
        blockingWait(db().itemsDao().create(item(1)));
        blockingWait(db().itemsDao().create(item(2)));
        blockingWait(db().tagsDao().create(tag(5)));
        blockingWait(db().itemTagsDao().replaceAllForItem(1, {tag(5)}));
        blockingWait(db().itemTagsDao().replaceAllForItem(2, {tag(5)}));
        blockingWait(db().practicesDao().create(Practices::getNew(1)));
        // Besides changing the practice, this writes the journal row that is counted at the end.
        blockingWait(db().practicesDao().updatePractice(1, FoldStep{.grade = 4}, {}));
        blockingWait(db().recordingsDao().upsert(1, u"/data/1.m4a"_s));

        blockingWait(db().itemsDao().remove(1));
        QCOMPARE(blockingWait(db().itemsDao().getAll()), QList<Item>{item(2)});
        QCOMPARE(blockingWait(db().itemTagsDao().getTagsForItem(1)), QList<ItemTag>());
        // Two links before, one after: only the link of the removed item is gone.
        QCOMPARE(blockingWait(db().itemTagsDao().countByTagId(5)), 1);
        // A missing practice makes get fail; there is no empty result to compare with, unlike for
        // items and recordings.
        QVERIFY(failureOf(db().practicesDao().get(1)).has_value());
        QCOMPARE(blockingWait(db().recordingsDao().getByItemId(1)), std::optional<Recording>());
        // practice_changes has no foreign key to items, so removing the item neither deletes this
        // row nor is blocked by it.
        QCOMPARE(journal().size(), 1);
    }

    void tags()
    {
        TagsDao &tags = db().tagsDao();
        // count is not written on create: it keeps its default.
        QCOMPARE(blockingWait(tags.create(tag(1, u"Bible"_s, 12))), tag(1, u"Bible"_s, 0));
        // An existing id is left alone and the given tag comes back.
        QCOMPARE(blockingWait(tags.create(tag(1, u"Other"_s, 3))), tag(1, u"Other"_s, 3));
        // The second create had no effect on the table, although it returned its argument. Its
        // result does not tell what is stored.
        QCOMPARE(blockingWait(tags.get(1)), std::optional(tag(1, u"Bible"_s, 0)));

        // For a new id this acts like create: the given count of 9 is dropped and 0 is stored.
        blockingWait(tags.createIfNotExists(tag(2, u"Poems"_s, 9)));
        QCOMPARE(blockingWait(tags.get(2)), std::optional(tag(2, u"Poems"_s, 0)));
        const Tag changed(2, u"Poetry"_s, u"2024-06-01T00:00:00Z"_s, 3, 9);
        // For an existing id the same call overwrites the row, count included, which goes from 0
        // to 9. create leaves such a row alone.
        blockingWait(tags.createIfNotExists(changed));
        QCOMPARE(blockingWait(tags.get(2)), std::optional(changed));

        // As with items, replacing an id that has no row adds nothing.
        blockingWait(tags.replace(tag(3)));
        QCOMPARE(blockingWait(tags.get(3)), std::optional<Tag>());

        // Id 3 has no row and is simply missing from the result. The order of the tags is not part
        // of the contract, so they are sorted before the comparison.
        auto found = blockingWait(tags.getTagsByIds({2, 1, 3}));
        std::sort(found.begin(), found.end(), [](const Tag &a, const Tag &b) { return a.id() < b.id(); });
        QCOMPARE(found, (QList<Tag>{tag(1, u"Bible"_s, 0), changed}));
        // No ids means no tags; it is neither an SQL error nor a request for all of them.
        QCOMPARE(blockingWait(tags.getTagsByIds({})), QList<Tag>());
    }

    void itemTags()
    {
        ItemTagsDao &links = db().itemTagsDao();
        blockingWait(db().itemsDao().create(item(1)));
        for (qint64 id : {1, 2, 3})
            blockingWait(db().tagsDao().create(tag(id)));

        blockingWait(links.replaceAllForItem(1, {tag(1), tag(2)}));
        QCOMPARE(blockingWait(links.getTagsForItem(1)), (QList<ItemTag>{{1, 1}, {1, 2}}));
        // insertItemTag does not skip an existing link, so a caller has to know that the pair is
        // new.
        QCOMPARE(failureOf(links.insertItemTag(1, 2)), u"UNIQUE constraint failed: item_tags.item_id, item_tags.tag_id"_s);
        // The constraint works in both directions: here the tag is missing, on the next line the
        // item.
        QCOMPARE(failureOf(links.insertItemTag(1, 99)), u"FOREIGN KEY constraint failed"_s);
        QCOMPARE(failureOf(links.insertItemTag(99, 1)), u"FOREIGN KEY constraint failed"_s);
        QCOMPARE(blockingWait(links.countByTagId(2)), 1);
        QCOMPARE(blockingWait(links.countByTagId(3)), 0);

        // A repeated tag fails the second insert after the delete and the first insert.
        QVERIFY(failureOf(links.replaceAllForItem(1, {tag(3), tag(3), tag(1)})).has_value());
        // What ran before the failure stays: the old links 1 and 2 are gone, 3 is in, and the tag
        // after the repeated one was not reached. Callers must therefore pass each tag once.
        QCOMPARE(blockingWait(links.getTagsForItem(1)), (QList<ItemTag>{{1, 3}}));

        // An empty list is valid and removes all links of the item.
        blockingWait(links.replaceAllForItem(1, {}));
        QCOMPARE(blockingWait(links.getTagsForItem(1)), QList<ItemTag>());
    }

    // The list goes in and comes back whole, tags in link order; a batch
    // with a bad row leaves the cache as it was.
    void practiceList()
    {
        PracticeListDao &list = db().practiceListDao();
        const Practice fresh(0, 1, Schedule{0, 0, 0, 2.5, stamp});
        const Practice graded(0, 2, Schedule{4, 6, 2, 2.6, stamp});
        // Tag 3 comes before tag 1, so reading the tags back by id would fail the comparison. Tag
        // 1 appears twice with different titles, and the second time with a count of 7.
        const QList<PracticeListRow> rows{{item(1), {tag(3, u"Poems"_s), tag(1, u"Scripture"_s)}, fresh},
                                          {item(2, u"John 3:16"_s), {tag(1, u"Bible"_s, 7)}, graded}};
        blockingWait(list.store(rows));
        // Each tag as it last appears, stored as createIfNotExists stores it.
        QList<PracticeListRow> expected = rows;
        // Both rows share the single stored tag 1, so both show its last title, "Bible". Its count
        // is 0, not 7, because the last appearance is written once, as a new tag. Writing each
        // appearance in turn would make the second an overwrite and store 7.
        expected[0].tags[1] = expected[1].tags[0] = tag(1, u"Bible"_s, 0);
        QCOMPARE(blockingWait(list.getAll()), expected);

        const PracticeListRow third{item(3, u"Romans 8:28"_s), {}, Practice(0, 3, Schedule{0, 0, 0, 2.5, stamp})};
        // The valid row stands first and the clash with item 1 second, so the failure comes when
        // there is already something to undo.
        const QList<PracticeListRow> clash{third, {item(1), {}, fresh}};
        QCOMPARE(failureOf(list.store(clash)), u"UNIQUE constraint failed: items.id"_s);
        // The practice names item 5, which does not exist, while its row brings item 4. The batch
        // fails, and the removal of the old list has to be undone with it.
        QCOMPARE(failureOf(list.replaceAll({third, {item(4), {tag(9)}, Practice(0, 5, fresh.schedule())}})),
                 u"FOREIGN KEY constraint failed"_s);
        // Neither failed batch left a trace: items 3 and 4 are absent and the earlier list is
        // complete.
        QCOMPARE(blockingWait(list.getAll()), expected);

        // A recording for item 2, which the new list does not contain.
        blockingWait(db().recordingsDao().upsert(2, u"/data/2.m4a"_s));
        blockingWait(list.replaceAll({third}));
        QCOMPARE(blockingWait(list.getAll()), QList<PracticeListRow>{third});
        // Items missing from the new list are removed together with their recordings.
        QCOMPARE(blockingWait(db().recordingsDao().getByItemId(2)), std::optional<Recording>());

        blockingWait(list.clear());
        QCOMPARE(blockingWait(list.getAll()), QList<PracticeListRow>());
        // clear empties the list but not the tags: tag 3 from the first store is still there.
        QCOMPARE(blockingWait(db().tagsDao().get(3)), std::optional(tag(3, u"Poems"_s)));
    }

    void practices()
    {
        PracticesDao &practices = db().practicesDao();
        blockingWait(db().itemsDao().create(item(7)));
        // get demands exactly one row, so a missing practice is an error that quotes the
        // statement.
        QCOMPARE(failureOf(practices.get(7)), u"Expected one row but found 0 for: SELECT * FROM practices WHERE item_id = ?"_s);

        // user_id is never written: a record's 7 is stored as 0.
        const Practice given(7, 7, Schedule{2, 3, 4, 2.1, stamp});
        const Practice stored(0, 7, Schedule{2, 3, 4, 2.1, stamp});
        // create returns the row as stored, with user_id 0, and not the argument.
        QCOMPARE(blockingWait(practices.create(given)), stored);
        // With user_id left at its default, the key allows one practice per item.
        QCOMPARE(failureOf(practices.create(given)), u"UNIQUE constraint failed: practices.user_id, practices.item_id"_s);
        QCOMPARE(blockingWait(practices.get(7)), stored);
        QCOMPARE(failureOf(practices.create(Practices::getNew(8))), u"FOREIGN KEY constraint failed"_s);
    }

    void minimalPracticeTakesDefaults()
    {
        blockingWait(db().itemsDao().create(item(7)));
        blockingWait(db().run([](SqlConnection &connection) {
            // interval, repetition and ease are left out, so the table's defaults 0, 0 and 2.5
            // fill them in.
            connection.insert(Practices::info(), PracticesCompanion{.itemId = 7, .grade = 0, .lastChange = stamp}.values());
        }));
        QCOMPARE(blockingWait(db().practicesDao().get(7)), Practice(0, 7, {0, 0, 0, 2.5, stamp}));
    }

    // Both writes carry the same schedule and time stamp.
    void updatePractice()
    {
        blockingWait(db().itemsDao().create(item(7)));
        blockingWait(db().practicesDao().create(Practice(0, 7, {4, 6, 2, 2.7, stamp})));
        blockingWait(db().practicesDao().updatePractice(7, FoldStep{.grade = 5}, {}));

        const Practice row = blockingWait(db().practicesDao().get(7));
        QCOMPARE(row.schedule().grade, 5);
        // 6 × 2.7 = 16.2 is rounded to 16. The ease before the step is used; the raised 2.8 would
        // give 17.
        QCOMPARE(row.schedule().interval, 16);
        QCOMPARE(row.schedule().repetition, 3);
        QCOMPARE(row.schedule().ease, 2.7 + 0.1);
        // The time is taken anew at the update and not carried over from the old schedule.
        QVERIFY(row.schedule().lastChange != stamp);
        const QList<PracticeChange> changes = journal();
        QCOMPARE(changes, (QList<PracticeChange>{{1, 7, {5, 16, 3, 2.7 + 0.1, row.schedule().lastChange}}}));

        // Item 8 has no practice. The call must fail without leaving a journal entry for a change
        // that never took place.
        QVERIFY(failureOf(db().practicesDao().updatePractice(8, FoldStep{.grade = 5}, {})).has_value());
        QCOMPARE(journal(), changes);
    }

    void journalNeedsEveryColumn()
    {
        PracticeChangesDao &changes = db().practiceChangesDao();
        // Item 7 was never created in this test. The insert succeeds because the journal has no
        // foreign key to items.
        QCOMPARE(blockingWait(changes.insertChange(PracticeChangesCompanion::insert(7, {5, 1, 1, 2.6, stamp}))), 1);
        PracticeChangesCompanion partial = PracticeChangesCompanion::insert(7, {5, 1, 1, 2.6, stamp});
        // Clearing two fields shows that the message lists both missing values, under their field
        // names, such as lastChange.
        partial.grade.reset();
        partial.lastChange.reset();
        QCOMPARE(failureOf<InvalidDataException>(changes.insertChange(partial)),
                 u"Invalid data for table practice_changes:\n"
                 "• grade: This value was required, but isn't present\n"
                 "• lastChange: This value was required, but isn't present"_s);
        // Only the complete first insert is in the table; the refused one wrote nothing.
        QCOMPARE(journal().size(), 1);
    }

    void recordings()
    {
        RecordingsDao &recordings = db().recordingsDao();
        blockingWait(db().itemsDao().create(item(7)));
        QCOMPARE(blockingWait(recordings.getByItemId(7)), std::optional<Recording>());
        // The result is 1 whether the call adds a row, as here, or changes one, as on the next
        // line.
        QCOMPARE(blockingWait(recordings.upsert(7, u"/data/a.m4a"_s)), 1);
        QCOMPARE(blockingWait(recordings.upsert(7, u"/data/b.m4a"_s)), 1);
        // The second path took the place of the first. A second row would have made this read
        // fail, as the end of the test shows.
        QCOMPARE(blockingWait(recordings.getByItemId(7)), std::optional(Recording(7, u"/data/b.m4a"_s)));
        QCOMPARE(failureOf(recordings.upsert(8, u"/data/c.m4a"_s)), u"FOREIGN KEY constraint failed"_s);

        blockingWait(db().run([](SqlConnection &connection) {
            // Goes past upsert to put a second row beside the first, which the table permits
            // because it has no key. getByItemId takes none or one row and fails on two.
            connection.insert(Recordings::info(), Recording(7, u"/data/c.m4a"_s).columns());
        }));
        QVERIFY(failureOf(recordings.getByItemId(7)).has_value());
    }

    void scripturesAndCopyright()
    {
        ScripturesDao &scriptures = db().scripturesDao();
        const Scripture psalm = Scripture::fromLists(u"Psalms 23:1-2"_s, u"KJV"_s, u"Psalm 23"_s, {u"1"_s, u"2"_s},
                                                     {u"The LORD is my shepherd"_s, u"He maketh me"_s});
        blockingWait(scriptures.insert(psalm));
        // The version comes first in this call, although the key is reported as reference and then
        // version. Both are strings, so the compiler won't notice a swap.
        QCOMPARE(blockingWait(scriptures.get(u"KJV"_s, u"Psalms 23:1-2"_s)), std::optional(psalm));
        QCOMPARE(blockingWait(scriptures.get(u"WEB"_s, u"Psalms 23:1-2"_s)), std::optional<Scripture>());
        // insert does not overwrite, so a passage can be stored only once per version.
        QCOMPARE(failureOf(scriptures.insert(psalm)),
                 u"UNIQUE constraint failed: scriptures.reference, scriptures.version"_s);

        // The notice contains markup and quotes and must come back character for character.
        const CopyrightData notice(u"KJV"_s, u"Public <a href=\"https://example.org\">domain</a>"_s);
        QCOMPARE(blockingWait(db().getCopyright(u"KJV"_s)), std::optional<CopyrightData>());
        blockingWait(db().insertCopyright(notice));
        QCOMPARE(blockingWait(db().getCopyright(u"KJV"_s)), std::optional(notice));
        // A second notice for the same version is refused, so a caller checks getCopyright before
        // inserting.
        QCOMPARE(failureOf(db().insertCopyright(notice)), u"UNIQUE constraint failed: copyright.version"_s);
    }

    // Values are bound, never spliced into the statement.
    void textIsStoredAsGiven()
    {
        // The title could end a string literal and the statement, and the content holds both
        // placeholder forms. Only bound values come back unchanged and leave the table in place
        // for the read that follows.
        const Item quoted(1, u"x'); DROP TABLE items; --"_s, u"\"quoted\" ? :name"_s, stamp, 0);
        blockingWait(db().itemsDao().create(quoted));
        QCOMPARE(blockingWait(db().itemsDao().getAll()), QList<Item>{quoted});
        QCOMPARE(blockingWait(db().scripturesDao().get(u"' OR 1=1 --"_s, u"x"_s)), std::optional<Scripture>());
    }
};

QTEST_GUILESS_MAIN(StoresTest)
#include "stores.test.moc"

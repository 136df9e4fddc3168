/*
 * Opens a table by name in the viewer and reads the result back through its model, against a
 * database holding a single item. Loading is asynchronous: open() returns first and tableChanged
 * reports the result, so each test sets up its spy before it calls open().
 */
#include "blocking_wait.h"

#include "db/database.h"
#include "db/items.dao.h"
#include "screens/dbviewer/database.viewer.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

// The Partners tab: tables and rows of the local database, read only.
class ViewerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        blockingWait(initDatabase());
        // The only row in the table, so the row count can be compared exactly.
        blockingWait(db().itemsDao().create(
            Item(5, QStringLiteral("Psalm 23"), QStringLiteral("The Lord is my shepherd"),
                 QStringLiteral("2024-05-01T09:30:12"), 1)));
    }

    void listsTablesAndRows()
    {
        DatabaseViewer viewer;
        // Attached while the model is still empty, so it also checks the signals sent during
        // loading and closing.
        QAbstractItemModelTester tester(viewer.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(viewer.tables().contains(QStringLiteral("items")));
        QVERIFY(viewer.tables().contains(QStringLiteral("practice_changes")));

        QSignalSpy loaded(&viewer, &DatabaseViewer::tableChanged);
        viewer.open(QStringLiteral("items"));
        QVERIFY(loaded.wait());
        QCOMPARE(viewer.table(), QStringLiteral("items"));
        QVERIFY(viewer.columns().contains(QStringLiteral("title")));
        QCOMPARE(viewer.rows()->rowCount(), 1);
        QVERIFY(!viewer.rows()->loading());
        const QStringList row = viewer.rows()->cells(0);
        // Cells follow the order of columns(), so the position is looked up by name and not fixed.
        QCOMPARE(row.at(viewer.columns().indexOf(QStringLiteral("title"))), QStringLiteral("Psalm 23"));

        viewer.close();
        QCOMPARE(viewer.table(), QString());
    }

    // Only the known tables: a name never becomes part of a statement.
    void refusesOtherNames()
    {
        DatabaseViewer viewer;
        QSignalSpy loaded(&viewer, &DatabaseViewer::tableChanged);
        viewer.open(QStringLiteral("items; DROP TABLE items"));
        // A refusal sends no signal, so the test can only wait and see that none comes within 300
        // ms.
        QVERIFY(!loaded.wait(300));
        QCOMPARE(viewer.table(), QString());
    }

    void cleanupTestCase() { closeDatabase(); }
};

QTEST_GUILESS_MAIN(ViewerTest)
#include "viewer.test.moc"

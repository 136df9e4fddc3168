// Export of the signed-in user's account against the real kardia-server: the
// CSV table of the list as it shows, the JSON document of everything with this
// computer's recordings, and files that cannot be written, which leave nothing
// behind.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "server.practices.h"
#include "test_server.h"

#include "helpers/json.outline.h"
#include "helpers/whole.file.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.user.h"
#include "platform/paths.h"
#include "screens/account/export.screen.h"
#include "services/account.export.h"
#include "services/authenticated.service.h"
#include "services/export.csv.h"
#include "services/export.json.h"
#include "services/kept.recordings.h"
#include "services/practice.service.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString exporter = QStringLiteral("exporter@example.org");
// Holds a comma and quotes together, so its cell must be wrapped in quotes and have its inner
// quotes doubled.
const QString commaTitle = QStringLiteral("Commas, \"quoted\" words");
const QString commaText = QStringLiteral("Line one, with a comma\nline \"two\"");
const QString formulaTitle = QStringLiteral("=SUM(A1:A3)");
// The order of the columns is part of the check: the tests below pick cells by position, such as 3
// for the text, 4 for the tags and 9 for the last practice.
const QStringList header{QStringLiteral("Title"),    QStringLiteral("Reference"),   QStringLiteral("Version"),
                         QStringLiteral("Text"),     QStringLiteral("Tags"),        QStringLiteral("Due date"),
                         QStringLiteral("Interval"), QStringLiteral("Repetitions"), QStringLiteral("Ease"),
                         QStringLiteral("Last practised")};

// The records of an RFC 4180 text; none when a record does not end in CRLF,
// a line break stands outside quotes or a quote is left open.
std::optional<QList<QStringList>> readCsv(const QString &text)
{
    // Three levels are filled as the text is read: characters go into field, finished fields into
    // record, finished records into records. An empty text gives an empty list, not nullopt.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // Inside quotes, commas and line breaks are plain text. Two quotes in a row stand for
            // one, and the index steps over the second; a single quote ends the quoted part. So
            // "say ""yes""" reads as say "yes".
            if (c != u'"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else
                inQuotes = false;
        } else if (c == u'"' && field.isEmpty()) {
            // Quoting can open only while the field is still empty. In a"b the quote comes later,
            // falls through to the last branch and is kept as a character.
            inQuotes = true;
        } else if (c == u',') {
            record << std::exchange(field, {});
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // CRLF ends the field and the record together, and the extra step skips the line feed.
            // The text a,b followed by CRLF gives one record of two fields.
            record << std::exchange(field, {});
            records << std::exchange(record, {});
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            return std::nullopt;
        } else {
            field += c;
        }
    }
    // After a closing CRLF, field and record are both empty again. The text a,b without one leaves
    // b in field and a in record, and is refused.
    if (inQuotes || !field.isEmpty() || !record.isEmpty())
        return std::nullopt;
    return records;
}

// A file that cannot be opened reads as empty, so a comparison with the expected content fails
// instead of the test stopping here.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held before, and returns the path so that a file can be made and named in
// one expression.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The export shows local days while the times here are UTC, and the two can differ: 23:30 UTC is
// already the next day at UTC+2.
QString localDay(const QDateTime &utc)
{
    return utc.toLocalTime().date().toString(Qt::ISODate);
}

} // namespace

// The account is built once in initTestCase, with two own items, one Bible passage and two
// practices, and the export tests compare files with it. The tests of CSV fields, JSON composing,
// outlines and whole-file writing work on values of their own. Items and practices go straight to
// the server, so the app must reload before its list can serve as the expected order.
class ExportTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    QNetworkCookie m_cookie;
    QTemporaryDir m_out;
    // Tag ids by title, filled from the server in initTestCase; create() sends these ids along
    // with the titles.
    QHash<QString, qint64> m_tags;
    qint64 m_commaId = 0;
    qint64 m_formulaId = 0;
    qint64 m_johnId = 0;
    QDateTime m_practisedAt;
    // Kept in the order of practice, since the JSON export is compared with this list element by
    // element.
    QStringList m_eventIds;
    // Another user's item and event, which no export of this user may hold.
    QString m_othersTitle = QStringLiteral("Only the other user's");
    QString m_othersEvent = QUuid::createUuid().toString(QUuid::WithoutBraces);

    // A status other than 200 is only logged. A body that is not a JSON object turns into an empty
    // object, so create() then returns 0 and its caller's check for an id above 0 fails.
    QJsonObject requestObject(const QByteArray &method, const QString &path, const QByteArray &body,
                              const QNetworkCookie &cookie) const
    {
        const TestServer::Reply reply = m_server.request(method, path, body, cookie);
        if (reply.status != 200)
            qWarning() << path << reply.status << reply.body;
        return QJsonDocument::fromJson(reply.body).object();
    }

    // Needs m_tags to be filled first: a title that is not in the map would be sent with the id 0.
    qint64 create(const QString &title, const QString &content, const QStringList &tags, const QNetworkCookie &cookie)
    {
        QJsonArray tagArray;
        for (const QString &tag : tags)
            tagArray.append(QJsonObject{{QStringLiteral("Id"), m_tags.value(tag)}, {QStringLiteral("Title"), tag}});
        const QJsonObject body{{QStringLiteral("Item"), QJsonObject{{QStringLiteral("Title"), title},
                                                                    {QStringLiteral("Content"), content}}},
                               {QStringLiteral("Tags"), tagArray}};
        return requestObject("POST", QStringLiteral("item/Create"), QJsonDocument(body).toJson(), cookie)
            .value(QStringLiteral("item"))[QStringLiteral("id")]
            .toInteger();
    }

    // Records a practice straight on the server, at a time the caller chooses, which lets the
    // tests place it in the past. The id is made here unless one is given, and is returned so that
    // it can be looked for in the export.
    QString grade(qint64 itemId, int grade, const QDateTime &at, const QNetworkCookie &cookie,
                  QString id = QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        const QJsonObject event{{QStringLiteral("id"), id},
                                {QStringLiteral("itemId"), itemId},
                                {QStringLiteral("grade"), grade},
                                {QStringLiteral("at"), at.toString(Qt::ISODateWithMs)}};
        requestObject("POST", QStringLiteral("practice/Grade"), QJsonDocument(event).toJson(), cookie);
        return id;
    }

    // The list as the app gives it; its order is what both the CSV rows and the JSON practices are
    // held against.
    QList<PracticeWithItemWithTags> appList() { return blockingWait(PracticeService::g().getAll()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        QVERIFY(m_server.start());
        startClient(m_server.baseUrl());
        blockingWait(HttpUser::emailAuthLink(exporter));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(exporter, m_server.latestCode(exporter))).data);
        m_cookie = cookieJar().sessionCookies(m_server.baseUrl()).first();
        for (const QJsonValue &tag : QJsonDocument::fromJson(m_server.request("GET", QStringLiteral("tag/get"), {}, m_cookie).body).array())
            m_tags.insert(tag[QStringLiteral("title")].toString(), tag[QStringLiteral("id")].toInteger());
        // John 3:16 is not created by the test but comes with the server, so its id has to be
        // found among the items tagged Bible.
        const QJsonArray bible = QJsonDocument::fromJson(
            m_server.request("GET", QStringLiteral("item/getByTag/%1").arg(m_tags.value(QStringLiteral("Bible"))), {}, m_cookie).body).array();
        for (const QJsonValue &entry : bible) {
            if (entry[QStringLiteral("item")][QStringLiteral("title")].toString() == QStringLiteral("John 3:16"))
                m_johnId = entry[QStringLiteral("item")][QStringLiteral("id")].toInteger();
        }
        QVERIFY(m_johnId > 0);

        const QNetworkCookie other = m_server.signIn(QStringLiteral("other@example.org"));
        // The other user needs real data of the same kind, an item with a tag also used here and a
        // practice of it; otherwise the check that none of it is exported would prove nothing.
        const qint64 othersId = create(m_othersTitle, QStringLiteral("Not yours."), {QStringLiteral("Faith")}, other);
        QVERIFY(othersId > 0);
        grade(othersId, 5, QDateTime::currentDateTimeUtc().addDays(-1), other, m_othersEvent);

        m_commaId = create(commaTitle, commaText, {QStringLiteral("Faith"), QStringLiteral("Hope")}, m_cookie);
        m_formulaId = create(formulaTitle, QStringLiteral("- a dash first"), {QStringLiteral("Wisdom")}, m_cookie);
        QVERIFY(m_commaId > 0 && m_formulaId > 0);
        // An own item is on the list once it is created, but the passage has to be added. That
        // makes the three entries counted below.
        QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), QByteArray::number(m_johnId), m_cookie).status, 200);
        // Three days back, so that a last practice or due date wrongly counted from today would
        // show.
        m_practisedAt = QDateTime::currentDateTimeUtc().addDays(-3);
        // The passage is practised a minute after the other item, which gives the events a
        // definite order. The formula item is left unpractised, so its row shows a schedule that
        // has not started.
        m_eventIds << grade(m_commaId, 5, m_practisedAt, m_cookie) << grade(m_johnId, 3, m_practisedAt.addSecs(60), m_cookie);
        blockingWait(PracticeService::g().reload());
        QCOMPARE(appList().size(), 3);
    }

    // Runs before each test function and data row, so the dead address that jsonNeedsTheServer
    // sets does not reach the tests after it.
    void init() { httpClient().setBaseUrl(m_server.baseUrl()); }

    // One row per entry in the list's order: passages with their text,
    // schedules as the server keeps them, quoting as RFC 4180 has it.
    void csvHoldsTheListAsItShows()
    {
        const QString path = m_out.filePath(QStringLiteral("list.csv"));
        ExportScreen screen;
        screen.exportTo(QUrl::fromLocalFile(path));
        // The screen must be busy as soon as exportTo returns; otherwise the wait below could end
        // before the export has begun.
        QVERIFY(screen.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 15000);
        QCOMPARE(screen.error(), QString());
        QCOMPARE(screen.result(), QStringLiteral("Exported 3 items to ") + path);

        const QByteArray bytes = contentOf(path);
        // The raw bytes are checked before the text is parsed, because readCsv undoes the quoting
        // and would hide how it was written.
        QVERIFY(bytes.startsWith(header.join(u',').toUtf8() + "\r\n"));
        QVERIFY(bytes.contains(R"("Commas, ""quoted"" words")"));
        const auto records = readCsv(QString::fromUtf8(bytes));
        QVERIFY(records);
        QCOMPARE(records->first(), header);

        const QList<PracticeWithItemWithTags> list = appList();
        QCOMPARE(records->size(), list.size() + 1);
        QHash<qint64, QStringList> rows;
        // Record 0 is the header, so list entry i stands in record i + 1. The rows are then kept
        // by item id, which frees the later checks from the list's order.
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString title = list[i].itemWithTags.item.title();
            QCOMPARE(records->at(i + 1).first(), title == formulaTitle ? u'\'' + title : title);
            rows.insert(list[i].itemWithTags.item.id(), records->at(i + 1));
        }

        // Interval, repetitions and ease are taken from the server and not written into the test,
        // so the check holds for whatever schedule the server works out.
        const Practice graded = *serverPracticeOf(m_server, m_cookie, m_commaId);
        const Schedule &s = graded.schedule();
        QVERIFY(s.interval > 0);
        const QString practised = localDay(m_practisedAt);
        // The due date counts from the day of practice, not from the export: practised on the 10th
        // with an interval of 1, the item is due on the 11th.
        const QString due = m_practisedAt.toLocalTime().date().addDays(s.interval).toString(Qt::ISODate);
        // Reference and Version stay empty for a text of the user's own; only a passage fills
        // them. Several tags share one cell, parted by a semicolon and a space.
        QCOMPARE(rows.value(m_commaId),
                 (QStringList{commaTitle, QString(), QString(), commaText, QStringLiteral("Faith; Hope"), due,
                              QString::number(s.interval), QString::number(s.repetition), QString::number(s.ease),
                              practised}));

        // Cells a spreadsheet would run as formulas begin with a quote mark.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // An item never practised is due today, has interval and repetitions 0 and the ease 2.5,
        // and leaves the last cell empty. Its text starts with a dash and so gets the quote mark
        // as well as the title.
        QCOMPARE(rows.value(m_formulaId),
                 (QStringList{u'\'' + formulaTitle, QString(), QString(), QStringLiteral("'- a dash first"),
                              QStringLiteral("Wisdom"), today, QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("2.5"), QString()}));

        const QStringList john = rows.value(m_johnId);
        // For a passage the title is also the reference, and the version has a cell of its own.
        QCOMPARE(john.mid(0, 3), (QStringList{QStringLiteral("John 3:16"), QStringLiteral("John 3:16"), QStringLiteral("KJV")}));
        // The test never supplied this text, so finding it shows that the export put in the
        // passage itself.
        QVERIFY2(john.at(3).contains(QLatin1String("For God so loved the world")), qPrintable(john.at(3)));
        QVERIFY2(john.at(4).startsWith(QLatin1String("Bible; ")), qPrintable(john.at(4)));
        // Uses this item's own time, a minute after the other's, since the two could fall on
        // different days around midnight.
        QCOMPARE(john.at(9), localDay(m_practisedAt.addSecs(60)));
    }

    void csvFields_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << QStringLiteral("Psalm 23") << QStringLiteral("Psalm 23");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("spaces kept") << QStringLiteral(" a b ") << QStringLiteral(" a b ");
        QTest::newRow("comma") << QStringLiteral("a, b") << QStringLiteral("\"a, b\"");
        // Each inner quote is doubled and the whole is wrapped, so the field ends in three quotes:
        // two for the one after yes, one to close.
        QTest::newRow("quotes doubled") << QStringLiteral("say \"yes\"") << QStringLiteral("\"say \"\"yes\"\"\"");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
        QTest::newRow("CRLF") << QStringLiteral("a\r\nb") << QStringLiteral("\"a\r\nb\"");
        QTest::newRow("non-ASCII") << QStringLiteral("Ἐν ἀρχῇ — «Wort»") << QStringLiteral("Ἐν ἀρχῇ — «Wort»");
        QTest::newRow("formula") << QStringLiteral("=1+1") << QStringLiteral("'=1+1");
        QTest::newRow("plus") << QStringLiteral("+1") << QStringLiteral("'+1");
        QTest::newRow("minus") << QStringLiteral("-1") << QStringLiteral("'-1");
        QTest::newRow("at") << QStringLiteral("@cmd") << QStringLiteral("'@cmd");
        // A leading tab gets the mark but no quotes around the field; among these rows only
        // commas, quotes and line breaks call for wrapping.
        QTest::newRow("tab") << QStringLiteral("\tx") << QStringLiteral("'\tx");
        // Both rules at once: the mark stands inside the quotes, so it is still the first
        // character of the cell once the quoting is undone.
        QTest::newRow("formula with a comma") << QStringLiteral("=A1,B1") << QStringLiteral("\"'=A1,B1\"");
        // Only the first character decides about the mark; an equals sign further on leaves the
        // value as it is.
        QTest::newRow("equals inside") << QStringLiteral("a = b") << QStringLiteral("a = b");
    }
    void csvFields()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(ExportCsv::field(value), field);
    }

    // A passage this computer could not get leaves its cell empty (not its
    // version code) and is counted.
    void csvCountsMissingPassages()
    {
        const Tag bible(1, QStringLiteral("Bible"), QStringLiteral("2024-01-01T00:00:00"), 1, 2);
        // For an item tagged Bible the content holds the version code, here WEB. With no passage
        // at hand that code belongs in the Version cell and must not pass for the text.
        const Item missing(7, QStringLiteral("Romans 8:28"), QStringLiteral("WEB"), QStringLiteral("2024"), 0);
        const PracticeWithItemWithTags entry{Practices::getNew(7), ItemWithTags{missing, {bible}, {}, {}}};
        const ExportCsv::Table table = ExportCsv::write({entry}, ScheduleClock::system());
        QCOMPARE(table.missingTexts, 1);
        const auto records = readCsv(QString::fromUtf8(table.text));
        QVERIFY(records && records->size() == 2);
        QCOMPARE(records->at(1).mid(0, 4),
                 (QStringList{QStringLiteral("Romans 8:28"), QStringLiteral("Romans 8:28"), QStringLiteral("WEB"), QString()}));
    }

    // The server's document of this user alone, format 1, with the
    // recordings whose files are here, named inside the data folder.
    void jsonHoldsTheWholeAccountOfThisUserAlone()
    {
        QTemporaryDir elsewhere;
        const QString inside = writeFile(documentsDirectory() + QStringLiteral("/1700000000000.m4a"), "audio");
        const QString outside = writeFile(elsewhere.filePath(QStringLiteral("kept-elsewhere.m4a")), "audio");
        blockingWait(KeptRecordings::keep(m_commaId, inside));
        blockingWait(KeptRecordings::keep(m_johnId, outside));
        // No such file is ever written. The recording is known for the item but its file is
        // missing, so the export has to leave it out.
        blockingWait(KeptRecordings::keep(m_formulaId, documentsDirectory() + QStringLiteral("/gone.m4a")));

        const QString path = m_out.filePath(QStringLiteral("account.json"));
        const AccountExport::Outcome outcome = blockingWait(AccountExport::write(AccountExport::Format::json, path));
        QCOMPARE(outcome.message, QStringLiteral("Exported 3 items to ") + path);
        QVERIFY(outcome.written);

        const QByteArray bytes = contentOf(path);
        // Checked on the raw bytes, because QJsonObject does not keep the order of members and
        // could not show that format comes first.
        QVERIFY(bytes.startsWith("{\n\"format\": 1,\n\"exportedAt\": \""));
        const QJsonObject document = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(document.value(QStringLiteral("format")).toInt(), 1);

        QList<qint64> listed;
        for (const QJsonValue &row : document.value(QStringLiteral("practices")).toArray())
            listed << row[QStringLiteral("itemWithTags")][QStringLiteral("item")][QStringLiteral("id")].toInteger();
        QList<qint64> shown;
        for (const PracticeWithItemWithTags &entry : appList())
            shown << entry.itemWithTags.item.id();
        QCOMPARE(listed, shown);

        QStringList events;
        for (const QJsonValue &event : document.value(QStringLiteral("events")).toArray())
            events << event[QStringLiteral("id")].toString();
        QCOMPARE(events, m_eventIds);
        QCOMPARE(document.value(QStringLiteral("settings"))[QStringLiteral("schedule")].toString(), QStringLiteral("classic"));

        const QJsonArray recordings = document.value(QStringLiteral("recordings")).toArray();
        // Three recordings were kept, but only two of them have a file.
        QCOMPARE(recordings.size(), 2);
        QHash<qint64, QString> files;
        for (const QJsonValue &recording : recordings) {
            files.insert(recording[QStringLiteral("itemId")].toInteger(), recording[QStringLiteral("file")].toString());
            QVERIFY(QDateTime::fromString(recording[QStringLiteral("recordedAt")].toString(), Qt::ISODateWithMs).isValid());
        }
        QCOMPARE(files.value(m_commaId), QStringLiteral("1700000000000.m4a"));
        // A file outside the data folder is named by its last part alone, and the check below
        // makes sure that its folder's path appears nowhere in the document.
        QCOMPARE(files.value(m_johnId), QStringLiteral("kept-elsewhere.m4a"));
        QVERIFY(!bytes.contains(elsewhere.path().toUtf8()));

        // Searching the bytes covers the whole document, wherever in it another user's data might
        // turn up.
        QVERIFY(!bytes.contains(m_othersTitle.toUtf8()));
        QVERIFY(!bytes.contains(m_othersEvent.toUtf8()));
        QVERIFY(!bytes.contains("other@example.org"));
    }

    void jsonNeedsTheServer()
    {
        // Nothing is expected to listen on port 9, so the connection fails. Unlike the CSV table,
        // which is made from the app's list, this format needs the server's own document.
        httpClient().setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        const QString path = m_out.filePath(QStringLiteral("offline.json"));
        const AccountExport::Outcome outcome = blockingWait(AccountExport::write(AccountExport::Format::json, path));
        QVERIFY(!outcome.written);
        QVERIFY2(outcome.message.startsWith(QLatin1String("The server cannot be reached.")), qPrintable(outcome.message));
        QVERIFY(!QFile::exists(path));
    }

    void jsonOtherThanFormatOneIsNotWritten_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("problem");
        // Each row breaks one condition only: the rows with a wrong or missing format do have a
        // list, and the row without a list has the right format. That ties each message to its own
        // cause.
        QTest::newRow("a newer format") << QByteArray(R"({"format": 2, "practices": []})")
                                        << QStringLiteral("the server's export is of a format this version does not know (2)");
        QTest::newRow("no format") << QByteArray(R"({"practices": []})")
                                   << QStringLiteral("the server's export is of a format this version does not know (none)");
        QTest::newRow("no list") << QByteArray(R"({"format": 1})") << QStringLiteral("the server's export has no list");
        QTest::newRow("not JSON") << QByteArray("<html>Bad Gateway</html>")
                                  << QStringLiteral("the server's export is not a JSON document");
    }
    void jsonOtherThanFormatOneIsNotWritten()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, problem);
        // Composing takes the bytes directly, so documents that the real server would not send can
        // be tried without a server. A problem and a text exclude each other: a refused document
        // leaves the text empty.
        const ExportJson::Composed composed = ExportJson::compose(document, {});
        QCOMPARE(composed.problem, problem);
        QVERIFY(composed.text.isEmpty());
    }

    // The outline the JSON export passes the server's document on by: its
    // members, an array's elements, and texts that are not one object.
    void outlines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("shape"); // "name=value" or "name[element|element]"; empty: refused
        // Nested 100000 deep: code that called itself once per bracket could run out of stack
        // here.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        // An empty list of shapes already means refused, so an object without members is written
        // as {} instead.
        QTest::newRow("empty object") << QByteArray("{}") << QStringList{QStringLiteral("{}")};
        // Only the outer members and the direct elements of their arrays are split. An object
        // inside an array stays one piece of text, and the bracket inside the string under d must
        // not count as a closing one.
        QTest::newRow("members") << QByteArray("{\"a\":1,\"b\":[1,\"x\",{\"c\":[]}],\"d\":{\"e\":\"]\"},\"f\":null}")
                                 << QStringList{QStringLiteral("\"a\"=1"), QStringLiteral("\"b\"[1|\"x\"|{\"c\":[]}]"),
                                                QStringLiteral("\"d\"={\"e\":\"]\"}"), QStringLiteral("\"f\"=null")};
        // White space between the parts is dropped, but the values keep their spelling: -2.5e3
        // stays as written and is not turned into a number.
        QTest::newRow("white space") << QByteArray("{ \"a\" :\r\n [ 1 , -2.5e3 ] }\n")
                                     << QStringList{QStringLiteral("\"a\"[1|-2.5e3]")};
        // {"a\"b":"x \"}\" ] \\"}
        QTest::newRow("escapes in strings") << QByteArray("{\"a\\\"b\":\"x \\\"}\\\" ] \\\\\"}")
                                            << QStringList{QStringLiteral("\"a\\\"b\"=\"x \\\"}\\\" ] \\\\\"")};
        QTest::newRow("empty array") << QByteArray("{\"a\":[]}") << QStringList{QStringLiteral("\"a\"[]")};
        // Taking off the outer pair of brackets leaves the array's single element: 200000
        // characters less 2, so 199998.
        QTest::newRow("deeply nested") << QByteArray("{\"a\":" + deep + "}")
                                       << QStringList{QStringLiteral("\"a\"[") + QString::fromLatin1(deep.mid(1, deep.size() - 2)) + u']'};
        // Covers broken structure such as a trailing comma, a missing comma and brackets that do
        // not match, and also an unquoted name, a raw line break in a string and text after the
        // closing brace.
        for (const char *refused : {"", "[]", "{", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "{\"a\":[1,]}", "{\"a\":[1 2]}",
                                    "{\"a\":{]}", "{\"a\":\"open}", "{\"a\":1} x", "<html>Bad Gateway</html>",
                                    "{\"a\":\"line\nbreak\"}", "{a:1}", "{\"a\":[[1]}"})
            QTest::addRow("refused: %s", refused) << QByteArray(refused) << QStringList();
    }
    void outlines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, shape);
        const std::optional<JsonOutline> outline = JsonOutline::of(text);
        QCOMPARE(outline.has_value(), !shape.isEmpty());
        // A refused text has no members to compare; that it was meant to be refused has just been
        // checked.
        if (!outline)
            return;
        QStringList seen;
        for (const JsonOutline::Member &member : outline->members) {
            QStringList elements;
            for (const QByteArrayView element : member.elements)
                elements << QString::fromUtf8(element);
            // Writes each member in the notation of the rows: the array "b" becomes
            // "b"[1|"x"|{"c":[]}] and the number "a" becomes "a"=1. Names keep their quotes.
            seen << QString::fromUtf8(member.name)
                    + (member.isArray ? u'[' + elements.join(u'|') + u']' : u'=' + QString::fromUtf8(member.value));
        }
        QCOMPARE(seen.isEmpty() ? QStringList{QStringLiteral("{}")} : seen, shape);
    }

    // The screen shows the system's reason; no file is made, and nothing
    // is left beside it.
    void unwritableDestinations_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder that does not exist") << QStringLiteral("no-such-folder/export.csv")
                                                      << QStringLiteral("No such file or directory");
        QTest::newRow("inside a file") << QStringLiteral("a-file/export.csv") << QStringLiteral("Not a directory");
        QTest::newRow("a folder in the file's place") << QStringLiteral("a-folder")
                                                      << QStringLiteral("Filename refers to a directory");
    }
    void unwritableDestinations()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("a-file")), "kept");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a-folder")));
        // Hidden entries are listed too, so that a temporary file whose name begins with a dot
        // would be noticed in the comparison at the end.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString path = dir.filePath(name);

        ExportScreen screen;
        screen.exportTo(QUrl::fromLocalFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 15000);
        QCOMPARE(screen.result(), QString());
        QCOMPARE(screen.error(), QStringLiteral("Could not write %1: %2").arg(path, reason));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        // The listing above sees only the top of the directory, so the folder is opened separately
        // to find anything left inside it.
        QVERIFY(QDir(dir.filePath(QStringLiteral("a-folder"))).isEmpty());
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("a-file"))), QByteArray("kept"));
    }

    // The disk gives out halfway (here a limit on the size of files): the
    // export before stays whole, and no part of the new one is left.
    void aWriteThatFailsHalfwayLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("export.csv")), "the export before");
        rlimit was{};
        // The limit holds for the whole process, so the old one is saved here and put back right
        // after the write; otherwise later writes would fail as well.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &was), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
        rlimit limited = was;
        // 64 KiB against the 1 MiB written below, so the write fails after it has begun. Only the
        // soft limit is lowered, which lets the process raise it again without special rights.
        limited.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        // The outcome is only stored here and checked after the limit and the signal handler are
        // restored, because a failing check returns from the function at once.
        const std::optional<QString> problem = writeWholeFile(path, QByteArray(1024 * 1024, 'x'));
        setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, previous);

        QVERIFY2(problem, "written past the limit");
        QCOMPARE(*problem, QStringLiteral("File too large"));
        QCOMPARE(contentOf(path), QByteArray("the export before"));
        // The old export must be the only entry, hidden ones included, so no partly written file
        // stays beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("export.csv")});
    }
};

QTEST_MAIN(ExportTest)
#include "export.test.moc"

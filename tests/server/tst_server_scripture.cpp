#include "json_helpers.h"
#include "test_server.h"

#include <QtTest>

// Bible text and copyright notices through the real server, for references
// as people type them.
class ServerScriptureTest : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    // Empty until initTestCase fills it; every request below sends it along.
    QNetworkCookie m_session;

    // Both values are percent-encoded, so "Jn 3:16" travels as "Jn%203%3A16" and a quote or
    // semicolon cannot break the query. The two-argument arg() replaces both markers in one pass;
    // chained calls could take a "%" sequence inside an encoded value for a marker.
    TestServer::Reply passage(const QString &version, const QString &reference)
    {
        return m_server.request("GET", QString("scripture/get?version=%1&reference=%2")
                                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(version)),
                                                QString::fromLatin1(QUrl::toPercentEncoding(reference))),
                                {}, m_session);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_session = m_server.signIn("reader@example.org");
        // A failure in initTestCase stops the run, so a sign-in without a session cookie shows up
        // here and not as a string of refused requests later.
        QVERIFY(m_session.name().startsWith("token"));
    }

    // Every form a reference is typed in reads, with its canonical title.
    void typedReferencesRead_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("verseNumbers");
        QTest::newRow("short name") << "Jn 3:16-18" << "John 3:16-18" << QStringList{"16", "17", "18"};
        QTest::newRow("numbered, no space") << "1Co 13:4" << "1 Corinthians 13:4" << QStringList{"4"};
        QTest::newRow("whole chapter") << "Ps 117" << "Psalms 117" << QStringList{"1", "2"};
        // The title keeps the comma grouping, while verseNumbers is one flat list over all the
        // parts.
        QTest::newRow("several parts") << "Psalm 119:9-10, 105" << "Psalms 119:9-10, 105" << QStringList{"9", "10", "105"};
        // With a single chapter in the book, the lone number is read as a verse, and the title
        // supplies the chapter: "Jude 3" becomes "Jude 1:3".
        QTest::newRow("book of one chapter") << "Jude 3" << "Jude 1:3" << QStringList{"3"};
        // The en dash is accepted as typed but becomes a hyphen in the title. Genesis 2 ends at
        // verse 25, so the numbers run 24, 25 and start again at 1.
        QTest::newRow("en dash") << "Gen 2:24\u20133:1" << "Genesis 2:24-3:1" << QStringList{"24", "25", "1"};
    }

    void typedReferencesRead()
    {
        QFETCH(QString, reference);
        QFETCH(QString, title);
        QFETCH(QStringList, verseNumbers);
        const auto reply = passage("KJV", reference);
        QCOMPARE(reply.status, 200);
        const auto body = jsonObject(reply.body);
        // The reference returns exactly as typed, "Jn 3:16-18", and only the title is put in
        // canonical form.
        QCOMPARE(body["reference"].toString(), reference);
        QCOMPARE(body["title"].toString(), title);
        QStringList numbers;
        for (const auto &number : body["verseNumbers"].toArray())
            numbers.append(number.toString());
        QCOMPARE(numbers, verseNumbers);
    }

    void passages_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("verseNumbers");
        QTest::addColumn<QString>("firstVerseStart");
        QTest::newRow("KJV single") << "KJV" << "John 3:16" << QStringList{"16"} << "For God so loved the world";
        QTest::newRow("KJV range") << "KJV" << "1 Samuel 3:4-10" << QStringList{"4", "5", "6", "7", "8", "9", "10"}
                                   << "That the LORD called Samuel";
        // Two verses from chapter 22 and six from chapter 23 make eight, with the numbering
        // restarting at the chapter boundary.
        QTest::newRow("KJV across chapters") << "KJV" << "Psalms 22:30-23:6"
                                             << QStringList{"30", "31", "1", "2", "3", "4", "5", "6"} << "A seed shall serve him";
        QTest::newRow("RVA") << "RVA" << "John 3:16" << QStringList{"16"} << "Porque de tal manera amó Dios al mundo";
        QTest::newRow("WEB") << "WEB" << "Psalms 23:1" << QStringList{"1"} << "Yahweh is my shepherd";
        // The code is matched without regard to case, yet the reply must still say "kjv", as the
        // version comparison below demands.
        QTest::newRow("version in lower case") << "kjv" << "Genesis 1:1" << QStringList{"1"} << "In the beginning";
    }

    void passages()
    {
        QFETCH(QString, version);
        QFETCH(QString, reference);
        QFETCH(QStringList, verseNumbers);
        QFETCH(QString, firstVerseStart);
        const auto reply = passage(version, reference);
        QCOMPARE(reply.status, 200);
        const auto body = jsonObject(reply.body);
        // Reference and version are echoed as asked: the client caches under them.
        QCOMPARE(body["reference"].toString(), reference);
        QCOMPARE(body["version"].toString(), version);
        // Holds because the references in this table are already canonical; a short form such as
        // "Jn 3:16" belongs in typedReferencesRead_data.
        QCOMPARE(body["title"].toString(), reference);
        QStringList numbers;
        for (const auto &number : body["verseNumbers"].toArray())
            numbers.append(number.toString());
        QCOMPARE(numbers, verseNumbers);
        const auto verses = body["verses"].toArray();
        // Must come before first(): equal sizes, with at least one number in each row, guarantee
        // there is a verse to take.
        QCOMPARE(verses.size(), verseNumbers.size());
        QVERIFY2(verses.first().toString().startsWith(firstVerseStart), qPrintable(verses.first().toString()));
        for (const auto &verse : verses) {
            const QString text = verse.toString();
            // simplified() trims the ends and folds runs of whitespace into one blank, so equality
            // rules out line breaks, doubled blanks and stray ends.
            QVERIFY2(!text.isEmpty() && text == text.simplified(), qPrintable(text));
            for (const char *markup : {"<", ">", "\\", "\u00B6"})
                QVERIFY2(!text.contains(QString::fromUtf8(markup)), qPrintable(text));
        }
    }

    // Written out by hand because passage() would send a blank as %20. Here each "+" must be read
    // as a blank and %3A as the colon.
    void blankMayTravelAsPlus()
    {
        const auto reply = m_server.request("GET", "scripture/get?version=KJV&reference=1+Samuel+3%3A4", {}, m_session);
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonObject(reply.body)["reference"].toString(), QString("1 Samuel 3:4"));
    }

    // A reference that cannot be read is refused with the reason the editor shows.
    void unreadableReferencesAre400_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown book") << "Hezekiah 1:1" << "No book called 'Hezekiah'";
        QTest::newRow("misspelt book") << "Jhon 3:16" << "No book called 'Jhon' \u2014 did you mean John?";
        QTest::newRow("chapter past the end") << "John 22:1" << "John has 21 chapters";
        QTest::newRow("verse past the end") << "John 3:37" << "John 3 has 36 verses";
        // Verse 24 exists but 26 does not, and the whole range is refused rather than cut short.
        // For a one-chapter book the reason names no chapter, unlike "John 3 has 36 verses".
        QTest::newRow("range past the end") << "Jude 1:24-26" << "Jude has 25 verses";
        QTest::newRow("backwards") << "John 3:16-15" << "John 3:16-15 runs backwards";
        // The text is repeated in the reason unchanged, its own quote marks inside the added ones.
        QTest::newRow("not a reference") << "'; DROP TABLE items; --" << "No book called ''; DROP TABLE items; --'";
        QTest::newRow("no reference") << "" << "Type a reference, as in John 3:16";
    }

    void unreadableReferencesAre400()
    {
        QFETCH(QString, reference);
        QFETCH(QString, reason);
        const auto reply = passage("KJV", reference);
        QCOMPARE(reply.status, 400);
        // Compared in full, so a change of wording in the server has to be made in the table too.
        QCOMPARE(errorReason(reply.body), reason);
    }

    // A version the server does not list is named in the reason.
    void unlistedVersionIs400_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("unknown version") << "ESV";
        QTest::newRow("no version") << "";
        QTest::newRow("quote in the code") << "K\"JV";
    }

    void unlistedVersionIs400()
    {
        QFETCH(QString, version);
        const auto reply = passage(version, "John 3:16");
        QCOMPARE(reply.status, 400);
        // The version is looked for between double quotes, so the row without a version expects an
        // empty pair, "".
        QVERIFY2(errorReason(reply.body).contains("\"" + version + "\""), reply.body.constData());
    }

    // Every version listed serves its text, with a name and a language to show.
    void versionsAreThoseServed()
    {
        const auto reply = m_server.request("GET", "scripture/versions", {}, m_session);
        QCOMPARE(reply.status, 200);
        QStringList codes;
        for (const QJsonValue &version : jsonArray(reply.body)) {
            codes << version["code"].toString();
            QVERIFY(!version["name"].toString().isEmpty());
            QVERIFY(!version["language"].toString().isEmpty());
            QCOMPARE(passage(version["code"].toString(), "John 3:16").status, 200);
        }
        // Fixes the order as well as the set: a version added to the server needs its code here.
        QCOMPARE(codes, QStringList({"KJV", "RVA", "WEB"}));
    }

    // Seeded items under the "Bible" tag keep the reference in their title and the version code in
    // their content, so each one can be requested as it stands.
    void everySeededBibleItemResolves()
    {
        qint64 bibleTag = 0;
        for (const QJsonValue &tag : jsonArray(m_server.request("GET", "tag/get", {}, m_session).body)) {
            if (tag["title"].toString() == "Bible")
                bibleTag = tag["id"].toInteger();
        }
        const auto items = jsonArray(m_server.request("GET", QString("item/getByTag/%1").arg(bibleTag), {}, m_session).body);
        // An empty list would let the loop below pass without having checked a single item.
        QVERIFY(!items.isEmpty());
        for (const QJsonValue &entry : items) {
            const QString reference = entry["item"]["title"].toString();
            QVERIFY2(passage(entry["item"]["content"].toString(), reference).status == 200, qPrintable(reference));
        }
    }

    void copyrightNotices_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("KJV") << "KJV" << "King James";
        QTest::newRow("RVA") << "RVA" << "Reina-Valera 1909";
        QTest::newRow("WEB") << "WEB" << "World English Bible";
    }

    void copyrightNotices()
    {
        QFETCH(QString, version);
        QFETCH(QString, mentions);
        const auto reply = m_server.request("GET", "scripture/copyright?version=" + version, {}, m_session);
        QCOMPARE(reply.status, 200);
        // Only the start is compared, which leaves room for a charset after the type.
        QVERIFY(reply.headerValues("Content-Type").first().startsWith("text/plain"));
        const QString notice = QString::fromUtf8(reply.body);
        QVERIFY2(notice.contains(mentions), qPrintable(notice));
        // Links in the one form the application shows as links.
        QVERIFY(QRegularExpression("<a href=\"https://[^\"]+\">[^<]+</a>").match(notice).hasMatch());
    }

    // An unknown version gives 404 here, whereas scripture/get answers 400. Leaving the parameter
    // out counts as unknown too.
    void copyrightOfUnknownVersionIs404()
    {
        QCOMPARE(m_server.request("GET", "scripture/copyright?version=NIV", {}, m_session).status, 404);
        QCOMPARE(m_server.request("GET", "scripture/copyright", {}, m_session).status, 404);
    }
};

QTEST_GUILESS_MAIN(ServerScriptureTest)
#include "tst_server_scripture.moc"

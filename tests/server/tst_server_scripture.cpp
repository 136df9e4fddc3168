#include "json_helpers.h"
#include "scripture.reference.h"
#include "test_server.h"

#include <QtTest>

// Bible text and copyright notices through the real server, and the
// reference forms the application's picker writes.
class ServerScriptureTest : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QNetworkCookie m_session;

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
        QVERIFY(m_session.name().startsWith("token"));
    }

    void referenceForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QList<int>>("bounds"); // start chapter, start verse, end chapter, end verse
        QTest::newRow("single verse") << "John 3:16" << true << "John" << QList<int>{3, 16, 3, 16};
        QTest::newRow("verse range") << "1 Samuel 3:4-10" << true << "1Sam" << QList<int>{3, 4, 3, 10};
        QTest::newRow("across chapters") << "Psalms 22:30-23:6" << true << "Ps" << QList<int>{22, 30, 23, 6};
        QTest::newRow("name of three words") << "Song of Solomon 2:1" << true << "Song" << QList<int>{2, 1, 2, 1};
        QTest::newRow("range of one verse") << "Jude 1:3-3" << true << "Jude" << QList<int>{1, 3, 1, 3};
        QTest::newRow("unknown book") << "Hezekiah 1:1" << false << "" << QList<int>{};
        QTest::newRow("abbreviation") << "Jn 3:16" << false << "" << QList<int>{};
        QTest::newRow("no verse") << "John 3" << false << "" << QList<int>{};
        QTest::newRow("verse zero") << "John 3:0" << false << "" << QList<int>{};
        QTest::newRow("backwards") << "John 3:16-3" << false << "" << QList<int>{};
        QTest::newRow("backwards across chapters") << "John 4:1-3:16" << false << "" << QList<int>{};
        QTest::newRow("trailing text") << "John 3:16 KJV" << false << "" << QList<int>{};
        QTest::newRow("empty") << "" << false << "" << QList<int>{};
    }

    void referenceForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, book);
        QFETCH(QList<int>, bounds);
        const auto reference = ScriptureReference::parse(text);
        QCOMPARE(reference.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(reference->osisBook, book);
        QCOMPARE((QList<int>{reference->startChapter, reference->startVerse, reference->endChapter, reference->endVerse}),
                 bounds);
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
        QTest::newRow("KJV across chapters") << "KJV" << "Psalms 22:30-23:6"
                                             << QStringList{"30", "31", "1", "2", "3", "4", "5", "6"} << "A seed shall serve him";
        QTest::newRow("RVA") << "RVA" << "John 3:16" << QStringList{"16"} << "Porque de tal manera amó Dios al mundo";
        QTest::newRow("WEB") << "WEB" << "Psalms 23:1" << QStringList{"1"} << "Yahweh is my shepherd";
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
        QCOMPARE(body["title"].toString(), reference);
        QStringList numbers;
        for (const auto &number : body["verseNumbers"].toArray())
            numbers.append(number.toString());
        QCOMPARE(numbers, verseNumbers);
        const auto verses = body["verses"].toArray();
        QCOMPARE(verses.size(), verseNumbers.size());
        QVERIFY2(verses.first().toString().startsWith(firstVerseStart), qPrintable(verses.first().toString()));
        for (const auto &verse : verses) {
            const QString text = verse.toString();
            QVERIFY2(!text.isEmpty() && text == text.simplified(), qPrintable(text));
            for (const char *markup : {"<", ">", "\\", "\u00B6"})
                QVERIFY2(!text.contains(QString::fromUtf8(markup)), qPrintable(text));
        }
    }

    void blankMayTravelAsPlus()
    {
        const auto reply = m_server.request("GET", "scripture/get?version=KJV&reference=1+Samuel+3%3A4", {}, m_session);
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonObject(reply.body)["reference"].toString(), QString("1 Samuel 3:4"));
    }

    void unknownPassagesAre404_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("reference");
        QTest::newRow("unknown book") << "KJV" << "Hezekiah 1:1";
        QTest::newRow("chapter past the end") << "KJV" << "John 22:1";
        QTest::newRow("verse past the end") << "KJV" << "John 3:37";
        QTest::newRow("range past the end") << "KJV" << "Jude 1:24-26";
        QTest::newRow("not a reference") << "KJV" << "'; DROP TABLE items; --";
        QTest::newRow("no reference") << "KJV" << "";
    }

    void unknownPassagesAre404()
    {
        QFETCH(QString, version);
        QFETCH(QString, reference);
        QCOMPARE(passage(version, reference).status, 404);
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
        QCOMPARE(codes, QStringList({"KJV", "RVA", "WEB"}));
    }

    void everySeededBibleItemResolves()
    {
        qint64 bibleTag = 0;
        for (const QJsonValue &tag : jsonArray(m_server.request("GET", "tag/get", {}, m_session).body)) {
            if (tag["title"].toString() == "Bible")
                bibleTag = tag["id"].toInteger();
        }
        const auto items = jsonArray(m_server.request("GET", QString("item/getByTag/%1").arg(bibleTag), {}, m_session).body);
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
        QVERIFY(reply.headerValues("Content-Type").first().startsWith("text/plain"));
        const QString notice = QString::fromUtf8(reply.body);
        QVERIFY2(notice.contains(mentions), qPrintable(notice));
        // Links in the one form the application shows as links.
        QVERIFY(QRegularExpression("<a href=\"https://[^\"]+\">[^<]+</a>").match(notice).hasMatch());
    }

    void copyrightOfUnknownVersionIs404()
    {
        QCOMPARE(m_server.request("GET", "scripture/copyright?version=NIV", {}, m_session).status, 404);
        QCOMPARE(m_server.request("GET", "scripture/copyright", {}, m_session).status, 404);
    }
};

QTEST_GUILESS_MAIN(ServerScriptureTest)
#include "tst_server_scripture.moc"

// The item editor against the real kardia-server: a plain item and a passage
// created, a passage's tags edited without touching its reference or version,
// a version the server cannot serve, and bad input or a failing server
// leaving the form as typed with nothing saved.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "test_server.h"

#include "db/items.dao.h"
#include "helpers/frame.scheduler.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.item.h"
#include "http/http.tag.h"
#include "http/http.user.h"
#include "screens/dialogs/dialogs.h"
#include "screens/item/item.edit.screen.h"
#include "screens/practice/practice.screen.h"
#include "screens/screens.h"
#include "bible.books.h"
#include "scripture/bible.translation.field.h"
#include "scripture/scripture.reference.field.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

namespace {

// The one account the cases work as. initTestCase signs it in and keeps its session cookie, so
// checks against the server read this user's own list.
const QString writer = QStringLiteral("writer@example.org");

// Stands in for a drawn frame, as no view is drawing here. The cases call it after turning the
// reference pickers and before reading the editor's title, so that work left for the next frame
// has run by then.
void frame()
{
    FrameScheduler::instance().frameDrawn();
}

// The two pickers as the view makes them, wired to the editor.
struct Pickers
{
    // Both fields live as long as the Pickers object, and Qt drops their connections when they are
    // destroyed. The version handler below captures this, so a Pickers must stay where it was
    // built: moving one would leave that handler pointing at the old object.
    std::unique_ptr<ScriptureReferenceField> reference = std::make_unique<ScriptureReferenceField>();
    std::unique_ptr<BibleTranslationField> translation = std::make_unique<BibleTranslationField>();

    // The order matters: the signals are connected first, then the fields get the editor's values,
    // then they start. What the fields report on starting therefore reaches the editor, whose
    // title goes from empty to "Genesis 1:1" during this constructor when a new passage is made.
    // The editor must not be null.
    explicit Pickers(ItemEditScreen *editor)
    {
        QObject::connect(reference.get(), &ScriptureReferenceField::changed, editor,
                         &ItemEditScreen::_onReferenceChanged);
        QObject::connect(translation.get(), &BibleTranslationField::changed, editor,
                         &ItemEditScreen::_onTranslationChanged);
        // The editor decides whether a version typed at the end of a reference can be used. When
        // it returns false, the reason is shown on the reference field: typing "John 3:16 XYZ"
        // leaves the problem "no version XYZ".
        QObject::connect(reference.get(), &ScriptureReferenceField::versionNamed, editor,
                         [editor, this](const QString &code) {
                             if (!editor->_onVersionNamed(code))
                                 reference->tellProblem(QStringLiteral("no version ") + code);
                         });
        // Starting from the editor's own values is what keeps an existing passage intact. An item
        // saved as "Psalms 22:30-23:6" in RVA must still read so after the pickers start, not fall
        // back to the Genesis 1:1 and KJV of a new one.
        reference->setInitialReference(editor->initialReference());
        translation->setLanguageCode(editor->selectedLanguageCode());
        translation->setVersionCode(editor->selectedVersionCode());
        reference->start();
        translation->start();
        frame();
    }
};

// Matches the full name as the book table spells it, case included, so "Psalms" is found but
// "Psalm" or "psalms" is not. An unknown name gives -1, which the callers pass on or compare
// without a check of their own.
int bookIndex(const QString &name)
{
    const QList<BibleBook> &books = bibleBooks();
    for (int i = 0; i < books.size(); ++i) {
        if (books.at(i).name == name)
            return i;
    }
    return -1;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, all on one server, one sign-in
// and one local database. Nothing stored is undone between cases, so items pile up; a case that
// needs to show that nothing was saved compares counts from before and after instead of expecting
// fixed numbers.
class ItemEditorTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    // Sent with requests made straight to the test server, so the helpers below see what the
    // server holds without going through the client under test, even while that client is pointed
    // at another address.
    QNetworkCookie m_cookie;
    // Filled once in initTestCase. Tags that a case creates later, such as "stillness", are not
    // added, so tag() does not find them here.
    QList<Tag> m_tags;

    Navigator &stack() { return *NavService::g().navigator(); }

    // An unknown title gives a default Tag instead of a failure. initTestCase checks that "Bible"
    // has an id above 0, because the passage cases depend on that tag being real.
    Tag tag(const QString &title) const
    {
        const auto it = std::find_if(m_tags.cbegin(), m_tags.cend(), [&](const Tag &t) { return t.title() == title; });
        return it == m_tags.cend() ? Tag() : *it;
    }

    // Goes through the real route, then runs the event loop for up to 10 seconds until the item
    // has loaded or is known to be missing. The result is null both when another screen is on top
    // and when the wait runs out.
    ItemEditScreen *openEditor(const QVariantMap &arguments)
    {
        NavService::g().to(QStringLiteral("/itemEdit"), arguments);
        auto *editor = qobject_cast<ItemEditScreen *>(stack().top());
        // notFound() ends the wait as well as ready(), so itemNotOnTheList gets its editor back at
        // once instead of a null after 10 seconds. Callers that need a loaded item check ready()
        // themselves.
        if (editor && !QTest::qWaitFor([editor] { return editor->ready() || editor->notFound(); }, 10000))
            return nullptr;
        return editor;
    }

    // The item as the server holds it on the user's list.
    std::optional<QJsonObject> serverItem(qint64 id) const
    {
        // A body that is not a JSON array parses to an empty one, so a failed request looks the
        // same as an item that is not on the list.
        const auto reply = m_server.request("GET", QStringLiteral("practice/Get"), {}, m_cookie);
        for (const QJsonValue &entry : QJsonDocument::fromJson(reply.body).array()) {
            const QJsonObject itemWithTags = entry[QStringLiteral("itemWithTags")].toObject();
            const QJsonObject item = itemWithTags[QStringLiteral("item")].toObject();
            // A missing id reads as 0, so this lookup is meaningful for stored items, whose ids
            // are above 0, and not for the 0 that marks a new item.
            if (item[QStringLiteral("id")].toInteger() == id)
                return itemWithTags;
        }
        return std::nullopt;
    }

    // The user's schedule of the item as the server holds it.
    QJsonObject serverPractice(qint64 id) const
    {
        const auto reply = m_server.request("GET", QStringLiteral("practice/Get"), {}, m_cookie);
        for (const QJsonValue &entry : QJsonDocument::fromJson(reply.body).array()) {
            // When the item is not on the list, the empty object returned below makes a missing
            // "grade" read as 0. A caller can therefore poll for grade 4 without first testing
            // that the entry exists.
            if (entry[QStringLiteral("practice")][QStringLiteral("itemId")].toInteger() == id)
                return entry[QStringLiteral("practice")].toObject();
        }
        return {};
    }

    // Counts the list on the server, not the client's copy. Taken before and after a step, it
    // shows whether that step stored anything there.
    int serverListSize() const
    {
        const auto reply = m_server.request("GET", QStringLiteral("practice/Get"), {}, m_cookie);
        return int(QJsonDocument::fromJson(reply.body).array().size());
    }

    // The practice screen that replaced the editor.
    ItemWithTags landedOn()
    {
        // On failure the QTRY macros run a bare return, which does not compile in a function that
        // returns a value. Inside the lambda the return leaves just the lambda; the failure is
        // recorded and the method carries on.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(stack().topRoute(), QStringLiteral("/practiceScreen"), 15000); }();
        // If the editor is still on top after the timeout, the cast gives null and the caller gets
        // an empty ItemWithTags, so its own checks fail on plain values instead of a null pointer.
        auto *practice = qobject_cast<PracticeScreen *>(stack().top());
        return practice ? practice->itemWithTags() : ItemWithTags();
    }

    // Closes the alerts on top, once one is there; their titles, top first.
    QStringList dismissAlerts()
    {
        QStringList titles;
        // With no alert within 10 seconds the list stays empty, and the caller's comparison with
        // the expected titles fails.
        if (!QTest::qWaitFor([this] { return qobject_cast<AlertDialog *>(stack().top()) != nullptr; }, 10000))
            return titles;
        QTest::qWait(50); // a second alert raised by the same failure
        // A closed dialog may leave the stack on a later turn of the event loop, so each round
        // waits until something else is on top. Without that wait, and the break when it runs out,
        // the same dialog would be read and closed again and again. As all titles are collected, a
        // comparison with a one-title list also shows that no second alert was raised.
        while (auto *dialog = qobject_cast<AlertDialog *>(stack().top())) {
            titles << dialog->title();
            dialog->ok();
            if (!QTest::qWaitFor([this, dialog] { return stack().top() != dialog; }, 5000))
                break;
        }
        return titles;
    }

    // A helper that shares its name with the test slot below; it takes arguments and is declared
    // outside the slots, so Qt Test does not run it. It builds a one-verse passage through the
    // pickers and returns the item from the practice screen, leaving that screen open.
    ItemWithTags createPassage(const QString &book, int chapter, int verse)
    {
        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), 0}, {QStringLiteral("tag"), QVariant::fromValue(tag(QStringLiteral("Bible")))}});
        Pickers pickers(editor);
        pickers.reference->pickBook(bookIndex(book));
        pickers.reference->pickStartChapter(chapter);
        pickers.reference->pickStartVerse(verse);
        frame();
        // The preview arrives after a delay and a request, and a passage whose preview failed
        // cannot be saved, so saving waits for it. The lambda serves the same purpose as in
        // landedOn().
        [&] { QTRY_COMPARE_WITH_TIMEOUT(editor->previewState(), QStringLiteral("available"), 10000); }();
        editor->save();
        return landedOn();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Each step needs the one before it: the client needs the running server's address, the
        // sign-in code exists once the email link has been requested, and the cookie and tags need
        // a signed-in user.
        QVERIFY(m_server.start());
        startClient(m_server.baseUrl());
        blockingWait(HttpUser::emailAuthLink(writer));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(writer, m_server.latestCode(writer))).data);
        // The helpers and cases call PracticeService::g() without a check, so its registration
        // after sign-in is confirmed here once.
        QVERIFY(gi.isRegistered<PracticeService>());
        // Taking the first cookie relies on the sign-in above having left one for the server's
        // address.
        m_cookie = cookieJar().cookiesForUrl(m_server.baseUrl()).first();
        m_tags = blockingWait(HttpTag::get()).value();
        QVERIFY(tag(QStringLiteral("Bible")).id() > 0);
        stack().setMounted(true);
        blockingWait(PracticeService::g().getAll());
    }

    // Qt Test calls this after every case and every data row, failed ones included. Two cases also
    // call it halfway, to close the screens of their first part before opening another editor.
    void cleanup()
    {
        // Some cases point the client at a dead address or a refusing server. Without this reset,
        // the next case would send its requests there too.
        httpClient().setBaseUrl(m_server.baseUrl());
        stack().closeAll();
    }

    void createPlainItem()
    {
        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), 0}});
        QVERIFY(editor);
        QCOMPARE(editor->appBarTitle(), QStringLiteral("Creating"));
        QCOMPARE(editor->saveLabel(), QStringLiteral("Create"));
        QVERIFY(!editor->canSave());

        // One tag the server already has and one given by title alone with id 0. The stored item
        // must carry both, so saving has to deal with a tag that has no id yet.
        editor->_onTagsChanged(QList<Tag>{tag(QStringLiteral("Poetry")), Tag(0, QStringLiteral("stillness"), {}, 0, 0)});
        editor->setTitle(QStringLiteral("  "));
        editor->setContent(QStringLiteral("Be still, and know."));
        QVERIFY(!editor->canSave()); // whitespace is no title
        editor->setTitle(QStringLiteral("Be still"));
        QVERIFY(editor->canSave());

        editor->save();
        // Read straight after save(), before the event loop runs, so the flag has to be set inside
        // the call. canSave() turning false at the same moment is what bars a second save of the
        // same form.
        QVERIFY(editor->isSaving());
        QVERIFY(!editor->canSave());
        const ItemWithTags created = landedOn();
        QVERIFY(created.item.id() > 0);
        QCOMPARE(created.item.title(), QStringLiteral("Be still"));
        QVERIFY(PracticeService::g().contains(created.item.id()));
        // The practice screen and the local list could both show an item that was never sent, so
        // the server is asked directly.
        const auto onServer = serverItem(created.item.id());
        QVERIFY(onServer);
        QStringList titles;
        for (const QJsonValue &t : (*onServer)[QStringLiteral("tags")].toArray())
            titles << t[QStringLiteral("title")].toString();
        // Sorting keeps the check independent of the order in which the server returns the tags.
        titles.sort();
        QCOMPARE(titles, (QStringList{QStringLiteral("Poetry"), QStringLiteral("stillness")}));
        QCOMPARE(NavService::g().history().last(), QStringLiteral("/practiceScreen"));
    }

    // A new passage starts at Genesis 1:1 in KJV and lands on its practice
    // screen with the passage's text.
    void createPassage()
    {
        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), 0}});
        editor->setTitle(QStringLiteral("typed before"));
        // Choosing the Bible tag turns the form into a passage, where the title holds the
        // reference and the content holds the version code. The typed title is dropped, the
        // content becomes "KJV", and the title stays empty until the pickers report a reference.
        editor->_onTagsChanged(QList<Tag>{tag(QStringLiteral("Bible"))});
        QVERIFY(editor->isBibleTagSelected());
        QCOMPARE(editor->title(), QString());
        QCOMPARE(editor->content(), QStringLiteral("KJV"));
        Pickers pickers(editor);
        QCOMPARE(editor->title(), QStringLiteral("Genesis 1:1"));
        QCOMPARE(editor->selectedLanguageCode(), QStringLiteral("ENG"));

        pickers.reference->pickBook(bookIndex(QStringLiteral("John")));
        pickers.reference->pickStartChapter(3);
        pickers.reference->pickStartVerse(16);
        frame();
        QCOMPARE(editor->title(), QStringLiteral("John 3:16"));
        QTRY_COMPARE_WITH_TIMEOUT(editor->previewState(), QStringLiteral("available"), 10000);
        QVERIFY(editor->previewText().contains(QLatin1String("For God so loved the world")));
        QVERIFY(editor->canSave());

        editor->save();
        const ItemWithTags created = landedOn();
        QCOMPARE(created.item.title(), QStringLiteral("John 3:16"));
        // The item's own content is the version code, while created.content() is the passage text.
        // Mixing up the two would store a code where the verse should show, or the verse where the
        // code belongs.
        QCOMPARE(created.item.content(), QStringLiteral("KJV"));
        QVERIFY(created.content().contains(QLatin1String("For God so loved the world")));
        // The entry in the practice service must carry the passage text too, not just the screen
        // that opened after saving.
        const auto entry = PracticeService::g().getItem(created.item.id());
        QVERIFY(entry && entry->itemWithTags.content().contains(QLatin1String("For God so loved")));
    }

    // A reference typed as people write it moves the pickers and names the
    // passage; one that does not read says why and cannot be saved; a
    // version at its end picks the translation; several parts are one passage.
    void typedReferences()
    {
        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), 0}, {QStringLiteral("tag"), QVariant::fromValue(tag(QStringLiteral("Bible")))}});
        // The served versions may arrive after the editor is ready, so they are waited for before
        // a version is named in a typed reference.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->servedVersions().isEmpty(), 10000);
        Pickers pickers(editor);
        ScriptureReferenceField &field = *pickers.reference;

        // A lower-case short form must move the pickers themselves, to the index of Romans,
        // chapter 8 and verse 28, as well as set the full title.
        field.type(QStringLiteral("rom 8:28"));
        frame();
        QCOMPARE(editor->title(), QStringLiteral("Romans 8:28"));
        QCOMPARE(field.bookIndex(), bookIndex(QStringLiteral("Romans")));
        QCOMPARE((QList<int>{field.startChapter(), field.startVerse()}), (QList<int>{8, 28}));
        QCOMPARE(field.problem(), QString());

        // A reference that cannot be read also empties the title. Otherwise "Romans 8:28" from the
        // step before would remain and could be saved under text that says something else.
        field.type(QStringLiteral("Jhon 3:16"));
        frame();
        QCOMPARE(field.problem(), QStringLiteral("No book called 'Jhon' \u2014 did you mean John?"));
        QCOMPARE(editor->title(), QString());
        QVERIFY(!editor->canSave());

        // Three things are read from one line: "Psalm" becomes the table's "Psalms", "1, 2" stays
        // a single passage of two verses, and the lower-case "web" selects WEB with its language.
        field.type(QStringLiteral("Psalm 117:1, 2 web"));
        frame();
        QCOMPARE(editor->title(), QStringLiteral("Psalms 117:1, 2"));
        QCOMPARE(editor->selectedVersionCode(), QStringLiteral("WEB"));
        QCOMPARE(editor->selectedLanguageCode(), QStringLiteral("ENG"));
        // The refusal travels from the field to the editor and back through direct signal calls,
        // so it can be read without a frame() in between.
        field.type(QStringLiteral("John 3:16 XYZ"));
        QCOMPARE(field.problem(), QStringLiteral("no version XYZ"));
        // Typed again so that a reference that reads is in place, and its preview loaded, before
        // saving.
        field.type(QStringLiteral("Psalm 117:1, 2 web"));
        frame();
        QTRY_COMPARE_WITH_TIMEOUT(editor->previewState(), QStringLiteral("available"), 10000);
        editor->save();
        const ItemWithTags created = landedOn();
        QCOMPARE(created.item.title(), QStringLiteral("Psalms 117:1, 2"));
        QCOMPARE(created.item.content(), QStringLiteral("WEB"));
        QCOMPARE(created.scripture->verseNumbers, (QStringList{"1", "2"}));
    }

    // Editing a passage's tags keeps its reference and version; the pickers
    // start from them, and the Bible tag can be neither added nor removed.
    void editPassageTags()
    {
        const ItemWithTags created = createPassage(QStringLiteral("Psalms"), 23, 1);
        QCOMPARE(created.item.title(), QStringLiteral("Psalms 23:1"));
        // Closes the practice screen left by createPassage(), so the editor below opens on an
        // emptied stack.
        cleanup();
        // Another version than the default, as a passage saved elsewhere may have.
        ItemWithTags inSpanish = created;
        // The id and last change are kept so that this updates the same item, while inSpanish
        // still has the tags copied from it. The range crosses a chapter, 22:30 to 23:6, so losing
        // either end in the editor would show in the title.
        inSpanish.item = Item(created.item.id(), QStringLiteral("Psalms 22:30-23:6"), QStringLiteral("RVA"),
                              created.item.lastChange(), 0);
        QVERIFY(blockingWait(PracticeService::g().update(inSpanish)));

        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), created.item.id()}});
        QVERIFY(editor && editor->ready());
        QCOMPARE(editor->appBarTitle(), QStringLiteral("Editing"));
        QCOMPARE(editor->initialReference(), QStringLiteral("Psalms 22:30-23:6"));
        QCOMPARE(editor->selectedVersionCode(), QStringLiteral("RVA"));
        QCOMPARE(editor->selectedLanguageCode(), QStringLiteral("LBLA"));
        Pickers pickers(editor);
        // The pickers have started by now and reported back to the editor. The title and content
        // below must equal the stored ones, or a mere change of tags would rewrite the passage.
        QVERIFY(pickers.reference->isRange());
        QCOMPARE(editor->title(), QStringLiteral("Psalms 22:30-23:6"));
        QCOMPARE(editor->content(), QStringLiteral("RVA"));

        // Taking the Bible tag away would turn a passage into plain text, so the editor refuses:
        // it raises an alert and keeps the tag selected.
        QList<Tag> without = editor->selectedTags();
        without.removeIf(isBibleTag);
        editor->_onTagsChanged(without);
        QCOMPARE(dismissAlerts(), QStringList{QStringLiteral("Bible Tag Removed")});
        QVERIFY(editor->isBibleTagSelected());

        // Built from the editor's tags and not from the shortened list above, so the Bible tag is
        // still in it. That makes two tags on the server after saving: Bible and Comfort.
        QList<Tag> more = editor->selectedTags();
        more.append(tag(QStringLiteral("Comfort")));
        editor->_onTagsChanged(more);
        QTRY_COMPARE_WITH_TIMEOUT(editor->previewState(), QStringLiteral("available"), 10000);
        editor->save();
        const ItemWithTags saved = landedOn();
        QCOMPARE(saved.item.title(), QStringLiteral("Psalms 22:30-23:6"));
        QCOMPARE(saved.item.content(), QStringLiteral("RVA"));
        const auto onServer = serverItem(created.item.id());
        QVERIFY(onServer);
        QCOMPARE((*onServer)[QStringLiteral("item")][QStringLiteral("title")].toString(), QStringLiteral("Psalms 22:30-23:6"));
        QCOMPARE((*onServer)[QStringLiteral("item")][QStringLiteral("content")].toString(), QStringLiteral("RVA"));
        QCOMPARE((*onServer)[QStringLiteral("tags")].toArray().size(), 2);
        QVERIFY(saved.scripture); // the list still shows the passage's text
    }

    // The pickers offer the versions the server serves, each of which gives
    // a passage, under the names of the application's table.
    void pickersOfferOnlyServedVersions()
    {
        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), 0}, {QStringLiteral("tag"), QVariant::fromValue(tag(QStringLiteral("Bible")))}});
        QTRY_VERIFY_WITH_TIMEOUT(!editor->servedVersions().isEmpty(), 10000);
        Pickers pickers(editor);
        // Pickers does not pass the served versions on, so the case hands them over itself before
        // reading the names offered.
        pickers.translation->setServedVersions(editor->servedVersions());
        QCOMPARE(pickers.translation->languageNames(), (QStringList{QStringLiteral("English"), QStringLiteral("Español")}));
        QCOMPARE(pickers.translation->versionNames(),
                 (QStringList{QStringLiteral("King James Version"), QStringLiteral("World English Bible")}));
        const int before = serverListSize();
        // The numbers are positions in the lists checked above: 0 and 1 are English and World
        // English Bible, 1 and 0 are Español and Reina-Valera Antigua. The language is picked
        // first because the version list belongs to the chosen language.
        for (const auto &[language, version, code] : {std::tuple{0, 1, QStringLiteral("WEB")}, std::tuple{1, 0, QStringLiteral("RVA")}}) {
            pickers.translation->pickLanguage(language);
            pickers.translation->pickVersion(version);
            QCOMPARE(editor->content(), code);
            QTRY_COMPARE_WITH_TIMEOUT(editor->previewState(), QStringLiteral("available"), 10000);
        }
        // The loop ended on Español, so the list now holds that language's single version.
        QCOMPARE(pickers.translation->versionNames(), QStringList{QStringLiteral("Reina-Valera Antigua")});
        // Loading previews must leave the user's list as it was.
        QCOMPARE(serverListSize(), before);
    }

    // Turning the pickers asks for one preview, where they stop, after the
    // wait; without a server the preview box says so and nothing else does.
    void previewWaitsAndNeedsAConnection()
    {
        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), 0}, {QStringLiteral("tag"), QVariant::fromValue(tag(QStringLiteral("Bible")))}});
        QCOMPARE(editor->previewDebouncer().interval(), std::chrono::milliseconds(300));
        // With a wait of one hour the preview cannot start during the checks below, so "loading"
        // and isWaiting() can be read without a race. The line above first confirms the normal 300
        // ms.
        editor->previewDebouncer().setInterval(std::chrono::hours(1));
        Pickers pickers(editor);
        pickers.reference->pickBook(bookIndex(QStringLiteral("Ruth")));
        pickers.reference->pickStartChapter(1);
        frame();
        pickers.reference->pickStartVerse(16);
        frame();
        QCOMPARE(editor->title(), QStringLiteral("Ruth 1:16"));
        QCOMPARE(editor->previewState(), QStringLiteral("loading"));
        QVERIFY(editor->previewDebouncer().isWaiting());
        // The wait over, the last choice alone is shown.
        editor->previewDebouncer().setInterval(std::chrono::milliseconds(0));
        // This pick starts a new wait at the zero interval. The text must be that of verse 17,
        // showing that the earlier choice of verse 16 is not what ends up in the box.
        pickers.reference->pickStartVerse(17);
        frame();
        QTRY_COMPARE_WITH_TIMEOUT(editor->previewState(), QStringLiteral("available"), 10000);
        QVERIFY(editor->previewText().contains(QLatin1String("Where thou diest")));

        // The address changes after a preview has succeeded, so the next pick alone meets the
        // failure. The old text must give way to the message, and saving is off because verse 18
        // was never confirmed.
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        pickers.reference->pickStartVerse(18);
        frame();
        QTRY_COMPARE_WITH_TIMEOUT(editor->previewState(), QStringLiteral("offline"), 10000);
        QCOMPARE(editor->previewText(), QStringLiteral("Passage preview needs a connection"));
        QVERIFY(!editor->canSave());
        QCOMPARE(stack().top(), editor);
        QVERIFY(stack().dialogs().isEmpty());
    }

    // Bad input and failing servers: a message, the form as typed, nothing stored.
    void badInputAndFailingServers()
    {
        // Counts rows in the local items table, while the next line counts the list on the server.
        // A failed save must change neither.
        const QString itemCount = column(QStringLiteral("SELECT COUNT(*) FROM items")).first();
        const int serverCount = serverListSize();
        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), 0}});
        QCOMPARE(editor->tagsHint(), QStringLiteral("Every item needs at least one tag."));
        // One character over the limit of 100 that the error message names.
        editor->setTitle(QString(101, QLatin1Char('x')));
        editor->setContent(QStringLiteral("Some words."));
        editor->_onTagsChanged(QList<Tag>{tag(QStringLiteral("Poetry"))});
        QCOMPARE(editor->tagsHint(), QString());
        QVERIFY(editor->titleError().contains(QLatin1String("100 characters")));
        // save() must turn the form down by itself, not rely on a disabled button: the editor
        // stays on top and no saving begins.
        editor->save();
        QCOMPARE(stack().top(), editor);
        QVERIFY(!editor->isSaving());
        editor->setContent(QStringLiteral(" "));
        QCOMPARE(editor->contentError(), QStringLiteral("Enter content"));
        QVERIFY(!editor->canSave());

        // Unreachable while creating.
        editor->setTitle(QStringLiteral("Kept as typed"));
        editor->setContent(QStringLiteral("Every word of it."));
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        editor->save();
        // The list has one title, so the lost connection is reported once and not by each layer
        // that notices it.
        QCOMPARE(dismissAlerts(), QStringList{QStringLiteral("Needs a connection")});
        QCOMPARE(stack().top(), editor);
        QCOMPARE(editor->title(), QStringLiteral("Kept as typed"));
        QCOMPARE(editor->content(), QStringLiteral("Every word of it."));
        // The failed attempt must also end the saving state, so the user can try again with the
        // same text.
        QVERIFY(editor->canSave());
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM items")).first(), itemCount);
        httpClient().setBaseUrl(m_server.baseUrl());
        QCOMPARE(serverListSize(), serverCount);
        cleanup();

        // Unreachable while editing: the local copy stays as the server has it.
        const ItemWithTags draft{Item(0, QStringLiteral("Quiet"), QStringLiteral("A quiet heart."), QString(), 0),
                                 {tag(QStringLiteral("Poetry"))}, {}, {}};
        // Created through the service because the item is just the starting point here; the editor
        // is tested from the next step on.
        const std::optional<ItemWithTags> plain = blockingWait(PracticeService::g().create(draft));
        QVERIFY(plain);
        const qint64 id = plain->item.id();
        ItemEditScreen *edit = openEditor({{QStringLiteral("id"), id}});
        QVERIFY(edit && edit->ready());
        QCOMPARE(edit->title(), QStringLiteral("Quiet"));
        QVERIFY(!edit->isShared()); // its creator edits it in place
        QCOMPARE(edit->saveLabel(), QStringLiteral("Save"));
        edit->setTitle(QStringLiteral("Quiet, changed"));
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        edit->save();
        QCOMPARE(dismissAlerts(), QStringList{QStringLiteral("Needs a connection")});
        QCOMPARE(stack().top(), edit);
        QCOMPARE(edit->title(), QStringLiteral("Quiet, changed"));
        // Both the stored row and the service's entry are compared with the item as first created.
        // If either held "Quiet, changed", the client would show an edit the server never
        // received.
        QCOMPARE(blockingWait(db().itemsDao().get(id)), std::optional(plain->item));
        QCOMPARE(PracticeService::g().getItem(id)->itemWithTags.item, plain->item);
    }

    // A library item, edited: the user's own copy takes the original's place
    // on the list with its schedule; the library keeps the original as it was.
    void editSharedItemMakesOwnCopy()
    {
        const Tag poetry = tag(QStringLiteral("Poetry"));
        // Someone else's plain text, not yet on the list (earlier cases add their own).
        std::optional<ItemWithTags> shared;
        const QList<QJsonObject> poems = blockingWait(HttpItem::getItemsWithTagsJsonByTagId(poetry.id())).value();
        for (const QJsonObject &json : poems) {
            const ItemWithTags listed = ItemWithTags::fromJson(json);
            // Keeps the first item that fits all conditions. It must be another user's, so that
            // editing makes a copy; not yet on the list, so that adding it below starts a fresh
            // schedule; and without the Bible tag, so that its content is free text the case can
            // replace.
            if (!shared && listed.item.createdBy() != AuthenticatedService::g().user()->id
                && !PracticeService::g().contains(listed.item.id())
                && std::none_of(listed.tags.cbegin(), listed.tags.cend(), isBibleTag))
                shared = listed;
        }
        QVERIFY(shared);
        const ItemWithTags original = *shared;
        const qint64 originalId = original.item.id();
        // The item is put on the server's list by a direct request, then the next line adds it to
        // the client's, so both sides agree before it is practised.
        QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), QByteArray::number(originalId), m_cookie).status, 200);
        blockingWait(PracticeService::g().add(original, false));
        blockingWait(PracticeService::g().updatePractice(originalId, 4));
        // The grade is polled for because it may reach the server after the local update returns.
        // Editing before that would leave it unclear which schedule the copy took over.
        QTRY_COMPARE_WITH_TIMEOUT(serverPractice(originalId)[QStringLiteral("grade")].toInt(), 4, 10000);
        const QList<PracticeWithItemWithTags> before = blockingWait(PracticeService::g().getAll());
        // Gives the item's position in the list, or the list's length when it is absent: an id
        // missing from a list of five gives 5.
        const auto place = [](const QList<PracticeWithItemWithTags> &list, qint64 id) {
            return std::find_if(list.cbegin(), list.cend(), [id](const auto &p) { return p.itemWithTags.item.id() == id; })
                - list.cbegin();
        };

        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), originalId}});
        QVERIFY(editor && editor->ready());
        QVERIFY(editor->isShared());
        QCOMPARE(editor->saveLabel(), QStringLiteral("Save as my copy"));
        QCOMPARE(editor->sharedNote(), QStringLiteral("This item is shared with others. Saving makes your own copy; "
                                                      "theirs stays as it is."));
        editor->setTitle(original.item.title() + QStringLiteral(", mine"));
        editor->setContent(QStringLiteral("My own words."));
        editor->save();
        const ItemWithTags copy = landedOn();
        QVERIFY(copy.item.id() != originalId);
        QCOMPARE(copy.item.title(), original.item.title() + QStringLiteral(", mine"));
        QCOMPARE(copy.item.createdBy(), AuthenticatedService::g().user()->id);

        const QList<PracticeWithItemWithTags> after = blockingWait(PracticeService::g().getAll());
        // The same length together with the same position shows that the copy replaced the
        // original, not that it was added beside it.
        QCOMPARE(after.size(), before.size());
        QCOMPARE(place(after, copy.item.id()), place(before, originalId));
        QVERIFY(!PracticeService::g().contains(originalId));
        const Practice moved = PracticeService::g().getItem(copy.item.id())->practice;
        // Grade 4 and one repetition are what the single practice above produced. A schedule
        // started afresh for the copy would not carry them over.
        QCOMPARE(moved.schedule().grade, 4);
        QCOMPARE(moved.schedule().repetition, 1);
        QCOMPARE(serverPractice(copy.item.id())[QStringLiteral("grade")].toInt(), 4);
        QVERIFY(!serverItem(originalId));

        // The library holds both, the original unchanged.
        QHash<qint64, QString> library;
        // Fetched again after saving, so the comparison is with what the library holds now and not
        // with the records read at the start.
        const QList<QJsonObject> records = blockingWait(HttpItem::getItemsWithTagsJsonByTagId(poetry.id())).value();
        for (const QJsonObject &json : records) {
            const ItemWithTags listed = ItemWithTags::fromJson(json);
            library.insert(listed.item.id(), listed.item.content());
        }
        QCOMPARE(library.value(originalId), original.item.content());
        QCOMPARE(library.value(copy.item.id()), QStringLiteral("My own words."));
    }

    // A refused save shows the server's own reason; the form stays as typed.
    void refusalsSayWhy_data()
    {
        // The column names must match the names fetched in refusalsSayWhy(). In the rows with a
        // reason, the message is the server's text with a capital first letter and a full stop
        // added; an empty reason gives a general sentence instead.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("400") << 400 << QByteArray("the title must be 1 to 100 characters long")
                             << QStringLiteral("The title must be 1 to 100 characters long.");
        QTest::newRow("403") << 403 << QByteArray("only the item's creator may change it")
                             << QStringLiteral("Only the item's creator may change it.");
        QTest::newRow("404") << 404 << QByteArray("item 5 is not on your practice list")
                             << QStringLiteral("Item 5 is not on your practice list.");
        QTest::newRow("413") << 413 << QByteArray("the body is larger than 1 MiB")
                             << QStringLiteral("The body is larger than 1 MiB.");
        QTest::newRow("no reason given") << 400 << QByteArray() << QStringLiteral("The server refused the request.");
    }

    // Runs once for each data row, with cleanup() in between, so each row starts with a new editor
    // and the client back on the real server.
    void refusalsSayWhy()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QString, message);
        FaultServer refusing;
        QVERIFY(refusing.listen());
        // The answer is set up before the client is pointed here, and the editor is opened while
        // the client still talks to the real server, so the refusal meets the save and not the
        // loading of the form.
        refusing.answer("item/Create", FaultServer::response(status, reason));
        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), 0}});
        editor->_onTagsChanged(QList<Tag>{tag(QStringLiteral("Poetry"))});
        editor->setTitle(QStringLiteral("Refused"));
        editor->setContent(QStringLiteral("Kept as typed."));
        httpClient().setBaseUrl(refusing.baseUrl());
        editor->save();
        QVERIFY(QTest::qWaitFor([this] { return qobject_cast<AlertDialog *>(stack().top()) != nullptr; }, 10000));
        auto *alert = qobject_cast<AlertDialog *>(stack().top());
        QCOMPARE(alert->title(), QStringLiteral("Not Saved"));
        QCOMPARE(alert->message(), message);
        // One dialog in all: the server's reason must not come with a second, general alert.
        QCOMPARE(stack().dialogs().size(), 1);
        alert->ok();
        // The alert may leave the stack on a later turn of the event loop, so this polls before
        // the form is checked.
        QTRY_COMPARE(stack().top(), editor);
        QCOMPARE(editor->content(), QStringLiteral("Kept as typed."));
    }

    // "id" counts only as an integer; "tag" only as a tag; anything else is a new item.
    void routeArguments()
    {
        const Tag grace = tag(QStringLiteral("Grace"));
        // Builds the screen straight from its route, without the navigator and without loading
        // anything, so the checks see what the arguments alone set. Ownership moves from the
        // Screen pointer to one of the editor's type, which is null if the route gives another
        // screen.
        const auto build = [](const QVariant &arguments) {
            std::unique_ptr<Screen> screen = Screens::build(QStringLiteral("/itemEdit"), arguments);
            return std::unique_ptr<ItemEditScreen>(qobject_cast<ItemEditScreen *>(screen.release()));
        };
        const auto fromTag = build(QVariantMap{{QStringLiteral("id"), 0}, {QStringLiteral("tag"), QVariant::fromValue(grace)}});
        QCOMPARE(fromTag->id(), 0);
        QCOMPARE(fromTag->selectedTags(), QList<Tag>{grace});
        QCOMPARE(build(QVariantMap{{QStringLiteral("id"), 12}})->id(), 12);
        QVERIFY(build(QVariantMap{{QStringLiteral("id"), 12}})->selectedTags().isEmpty());
        // Text that looks like a number is not converted: "12" as a string gives id 0, a new item,
        // where the integer 12 opens item 12. The next two checks do the same for a tag given as
        // text and for arguments that are not a map.
        QCOMPARE(build(QVariantMap{{QStringLiteral("id"), QStringLiteral("12")}})->id(), 0);
        QCOMPARE(build(QVariantMap{{QStringLiteral("tag"), QStringLiteral("Grace")}})->selectedTags(), QList<Tag>());
        QCOMPARE(build(QStringLiteral("12"))->id(), 0);
        QCOMPARE(build(QVariant())->isCreating(), true);
    }

    void itemNotOnTheList()
    {
        // An id that is not on the user's list. The editor must say so and refuse to save, not
        // open as an empty new item under that id.
        ItemEditScreen *editor = openEditor({{QStringLiteral("id"), 987654}});
        QVERIFY(editor->notFound());
        QVERIFY(!editor->canSave());
    }
};

// Supplies main() and runs the slots above. The .moc include after it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ItemEditorTest)
#include "item_editor.test.moc"

/*
 * Drives the whole application through its real window against a test server it starts itself,
 * clicking, typing and dragging as a user would, and takes screenshots in the light and the dark
 * theme on the way. UiTest keeps one server, one QML engine and one UiDriver for the entire run;
 * item lookups and screenshots go through the driver, while NavService tells which screen is on
 * top. Qt Test runs the private slots in the order they are declared, and they build on one
 * another: signInThroughTheViews signs in, accountAndSettings turns the theme dark for the slots
 * after it, and darkSignInScreensAndLogout signs out. A slot that is moved or run alone starts
 * from a different state.
 */
#include "app.startup.h"
#include "helpers/first.letter.h"
#include "helpers/word.helper.h"
#include "my.app.h"
#include "platform/platform.h"
#include "screens/browse/browse.navigator.h"
#include "screens/item/item.edit.screen.h"
#include "screens/practice/listen.screen.h"
#include "screens/practice/look.screen.h"
#include "screens/practice/rearrange.screen.h"
#include "screens/practice/record.screen.h"
#include "screens/practice/speak.screen.h"
#include "screens/practice/type.screen.h"
#include "screens/root.screen.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "services/tag.service.h"
#include "test_server.h"
#include "theme/theme.state.h"
#include "ui_driver.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A QML plugin linked in statically is not found by itself: without this reference the linker may
// drop it, and the engine could not load its types.
Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {
// One account for both ways in: putOnTheServerList() fills its practice list over HTTP, and the
// sign-in slots type the same address. Were the two to differ, practiceCard0 would not come from
// the prepared list.
const QString email = QStringLiteral("ui@example.org");
} // namespace

// The helpers come first, the test slots after Q_SLOTS. Many helpers use QVERIFY or QCOMPARE
// themselves, and these macros return only from the function they stand in. A failed check in a
// helper marks the test as failed, but the calling slot goes on with its next line. Helpers whose
// result the caller needs return a bool or a pointer instead, to be checked there.
class UiTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    // Empty until initTestCase() takes the engine over from openWindow(), and emptied again in
    // cleanupTestCase(). Lookups through m_ui need the window, so they belong between those two.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Screenshots go to the directory named by KARDIA_SCREENSHOTS, or to "screenshots" under the
    // current directory when the variable is not set.
    UiDriver m_ui{qEnvironmentVariable("KARDIA_SCREENSHOTS", QDir::currentPath() + QStringLiteral("/screenshots"))};

    QQuickWindow *window() const { return m_ui.window(); }
    // Gives nullptr when no item of that name is found, which the tests also use to check that
    // something is gone. Look an item up again after a change of page or theme rather than keeping
    // the pointer, since the QML object behind it may have been destroyed.
    QQuickItem *item(const QString &name) const { return m_ui.item(name); }
    QString textOf(const QString &name) const { return m_ui.textOf(name); }
    bool click(const QString &name) { return m_ui.click(name); }
    void typeText(const QString &text) { m_ui.typeText(text); }
    void typeInto(const QString &fieldName, const QString &text)
    {
        // The field's name is the failure message, since the line reported is this one and not the
        // caller's.
        QVERIFY2(m_ui.typeInto(fieldName, text), qPrintable(fieldName));
    }

    // Presses on one item, moves in steps onto another and lets go there.
    void dragOnto(QQuickItem *from, QQuickItem *to)
    {
        // Mouse events take window coordinates, so the centre of each item is mapped to the scene
        // first. Both points are fixed before the press, because the dragged item may move along
        // with the pointer.
        const QPoint start = from->mapToScene(QPointF(from->width() / 2, from->height() / 2)).toPoint();
        const QPoint end = to->mapToScene(QPointF(to->width() / 2, to->height() / 2)).toPoint();
        QTest::mousePress(window(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step) {
            // Multiplies before dividing, so the tenth step lands exactly on the end point: for a
            // distance of 200 pixels the moves fall at 20, 40 and so on up to 200. A single jump
            // could be taken for something other than a drag, which begins only after the pointer
            // has travelled some way while pressed.
            QTest::mouseMove(window(), start + (end - start) * step / 10);
            // Runs the event loop for about a frame, so that the scene handles each move before
            // the next one comes.
            QTest::qWait(16);
        }
        QTest::mouseRelease(window(), Qt::LeftButton, {}, end);
    }

    // The tile of the rearrange screen that takes the next word.
    QQuickItem *correctTile(RearrangeScreen *screen) const
    {
        // Asks the model for the row that is correct now and finds its item by name, row 3 being
        // "tile3". The answer changes with each word placed, so callers wait for
        // currentWordIndex() to move before asking again. When no row is correct, as may be once
        // the last word is placed, the result is nullptr.
        for (int row = 0; row < screen->tiles()->count(); ++row) {
            if (screen->tiles()->isCorrect(row))
                return item(QStringLiteral("tile%1").arg(row));
        }
        return nullptr;
    }

    // Goes from the root screen through the Practice tab and the first card into the rearrange
    // mode. Returns nullptr when a click fails or the screen does not come, so callers check the
    // result before using it.
    RearrangeScreen *openRearrange()
    {
        if (!click(QStringLiteral("tabPractice")))
            return nullptr;
        settle();
        openFirstCardsModeChoice(QString());
        if (!click(QStringLiteral("modeRearrange")))
            return nullptr;
        // The topmost screen; its instructions dialog may already cover it.
        RearrangeScreen *screen = nullptr;
        // Reads the last entry of screens() rather than top(), because with the instructions open
        // top() is not the rearrange screen. The cast gives nullptr while another screen is still
        // last, and qWaitFor() keeps handling events between tries. After ten seconds without
        // success, screen is still nullptr and is returned as such.
        QTest::qWaitFor([&] {
            screen = qobject_cast<RearrangeScreen *>(NavService::g().navigator()->screens().constLast());
            return screen != nullptr;
        }, 10000);
        settle();
        return screen;
    }

    // Wraps the driver's bool in QVERIFY, so that callers can write a bare settle(). If the
    // interface does not settle, the failure is recorded here and the caller carries on.
    void settle() { QVERIFY(m_ui.settle()); }
    void waitForRoute(const QString &route) { QVERIFY(m_ui.waitForRoute(route)); }
    template<typename T>
    bool waitForTop()
    {
        // Only tells whether a screen of type T came to the top; callers that need the screen
        // itself then cast navigator()->top().
        return m_ui.waitForTop<T>() != nullptr;
    }
    // At the default size, and once more at 1280×800.
    void shot(const QString &name) { QVERIFY(m_ui.shot(name, true)); }

    // "Hide words" from the keyboard (+, = and −) and its buttons, ending
    // at 1/2 with every other word but one shown as its first letter.
    void hideHalfTheWords(const QString &mode)
    {
        // Needs a look screen on top with hiding still off. The steps are traced through
        // hideStep(): "+" and "=" each add one, giving 2, "-" goes back to 1, and the button
        // returns it to 2, which the label shows as "1/2".
        auto *look = qobject_cast<LookScreen *>(NavService::g().navigator()->top());
        QVERIFY(look);
        QCOMPARE(textOf(QStringLiteral("hideStepLabel")), QStringLiteral("Off"));
        // At "Off" there is nothing fewer to hide, so the button has to be disabled.
        QVERIFY(!m_ui.isEnabled(QStringLiteral("hideFewerButton")));
        typeText(QStringLiteral("+="));
        QCOMPARE(look->hideStep(), 2);
        typeText(QStringLiteral("-"));
        QCOMPARE(look->hideStep(), 1);
        QVERIFY(click(QStringLiteral("hideMoreButton")));
        QCOMPARE(look->hideStep(), 2);
        QCOMPARE(textOf(QStringLiteral("hideStepLabel")), QStringLiteral("1/2"));
        // Reads the raw text property because the check is on the markup: the words reduced to a
        // first letter are recognised by their underline style, which plain text would not show.
        const QString shown = item(QStringLiteral("karaoke"))->property("text").toString();
        QVERIFY2(shown.contains(QLatin1String("text-decoration:underline")), qPrintable(shown));
        settle();
        shot(QStringLiteral("look-half-hidden-") + mode);
        // The clicks on the button must not leave the keyboard focus outside the screen, or the
        // keys tried above would stop working there.
        QVERIFY(m_ui.focusIsOnTopScreen());
    }

    // The last grade's undo bar stands six seconds over the bottom of the
    // window, where the outcome line shows: the screenshots wait it out.
    void waitForTheUndoBarToGo()
    {
        // Looks the item up anew on each try and passes once it no longer exists. The ten seconds
        // leave a margin over the six the bar stands.
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("undoSnackbarText")), 10000);
    }

    // "First letters only" switched, its knob given the time to slide over.
    void switchFirstLetters(TypeScreen *screen, bool on)
    {
        // The click toggles, so "on" is the state expected afterwards and not one that is set.
        // Called with the state the switch already has, the comparison below fails.
        QVERIFY(click(QStringLiteral("firstLettersSwitch")));
        QTRY_COMPARE(screen->firstLetters(), on);
        QTest::qWait(200);
    }

    // Each word by its first letter, the switch on; halfway, a screenshot.
    void typeFirstLetters(TypeScreen *screen, const QString &shotName)
    {
        // The middle of the words still to come, not of the whole passage. With 10 words and index
        // 2 it is 2 + (10 - 2) / 2 = 6; from index 0 it would be 5.
        const int half = screen->currentWordIndex() + (int(screen->originalWords().size()) - screen->currentWordIndex()) / 2;
        while (!screen->completed()) {
            // Matches one exact index. Should the timer supply the word at that index before the
            // loop sees it, no screenshot is taken.
            if (screen->currentWordIndex() == half) {
                settle();
                shot(shotName);
            }
            // Read after the screenshot, because settling and shooting take time in which the
            // timer may supply a word. For the same reason the check below accepts an index beyond
            // the next one.
            const int next = screen->currentWordIndex() + 1;
            typeText(QString(FirstLetter::key(screen->originalWords().at(screen->currentWordIndex()))));
            QVERIFY(screen->currentWordIndex() >= next);
        }
    }

    // The line a finished type run shows: words with a letter or digit, and
    // of them those the timer did not supply.
    static QString typeOutcome(const TypeScreen &screen)
    {
        // Example: five words of which one is a lone dash, with one of the others supplied by the
        // timer, give "3 of 4 words from memory". The dash counts on neither side.
        int words = 0;
        int fromMemory = 0;
        for (qsizetype i = 0; i < screen.originalWords().size(); ++i) {
            if (FirstLetter::isPunctuationOnly(screen.originalWords().at(i)))
                continue;
            ++words;
            // timerGivenWords() is read with the index of originalWords(), so the two lists must
            // stay equally long and in the same order.
            fromMemory += screen.timerGivenWords().at(i) ? 0 : 1;
        }
        return QStringLiteral("%1 of %2 words from memory").arg(fromMemory).arg(words);
    }

    void shootRootTabs(const QString &mode)
    {
        // Each label makes both names: "Stats" gives the item "tabStats" and, in light mode, the
        // picture "root-stats-light". The spinner is looked up after the click, and where there is
        // none the wait is skipped.
        for (const QString &tab : {QStringLiteral("Practice"), QStringLiteral("Browse"), QStringLiteral("Partners"),
                                  QStringLiteral("Stats")}) {
            QVERIFY(click(QStringLiteral("tab") + tab));
            // The charts, not their spinner.
            if (QQuickItem *loading = item(QStringLiteral("statsLoading")))
                QTRY_VERIFY_WITH_TIMEOUT(!loading->isVisible(), 15000);
            settle();
            shot(QStringLiteral("root-%1-%2").arg(tab.toLower(), mode));
        }
    }

    // The user's list on the server before the application first asks for it.
    void putOnTheServerList(const QStringList &titles)
    {
        // Signs in with a session of its own, directly over HTTP, and passes its cookie to the
        // requests below. The application's own sign-in does not depend on it.
        const QNetworkCookie cookie = m_server.signIn(email);
        QVERIFY(!cookie.name().isEmpty());
        const auto tags = QJsonDocument::fromJson(m_server.request("GET", QStringLiteral("tag/get"), {}, cookie).body).array();
        // Tag ids are the server's to choose, so the id is found by title. It stays 0 when no tag
        // is called "Bible".
        qint64 bible = 0;
        for (const auto &tag : tags) {
            if (tag[QStringLiteral("title")].toString() == QStringLiteral("Bible"))
                bible = tag[QStringLiteral("id")].toInteger();
        }
        const auto items = QJsonDocument::fromJson(
            m_server.request("GET", QStringLiteral("item/getByTag/%1").arg(bible), {}, cookie).body).array();
        // Titles are the outer loop, so the items are added in the order given, whatever order the
        // server lists them in. A title that matches no item sends no request and records no
        // failure.
        for (const QString &title : titles) {
            for (const auto &entry : items) {
                const QJsonObject item = entry[QStringLiteral("item")].toObject();
                // The title picks the item and its id is the whole body of the request, written as
                // a bare number. Anything but status 200 records a failure and ends the helper.
                if (item[QStringLiteral("title")].toString() == title)
                    QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"),
                                              QByteArray::number(item[QStringLiteral("id")].toInteger()), cookie).status,
                             200);
            }
        }
    }

    // From the list through the mode choice into a mode and back.
    void openFirstCardsModeChoice(const QString &mode)
    {
        // Needs the Practice tab to be showing already, as it does not switch tabs. The card
        // appears once the list has loaded, hence the wait before the click.
        QTRY_VERIFY(item(QStringLiteral("practiceCard0")));
        QVERIFY(click(QStringLiteral("practiceCard0")));
        waitForRoute(QStringLiteral("/practiceScreen"));
        // An empty mode means no screenshot, for callers that are only passing through. The mode
        // choice stays open, and the caller chooses a mode or goes back.
        if (!mode.isEmpty())
            shot(QStringLiteral("mode-choice-") + mode);
    }

    // Gives an item the keyboard focus as the Tab key would, so its focus
    // ring shows, and takes a picture of it.
    void shootFocusOn(const QString &name, const QString &shotName)
    {
        // Reached with the Tab key, as a keyboard user does: a control that
        // holds the focus from the start shows its ring only once tabbed to.
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        // Pressed once before the loop asks about focus. A target that already has the focus loses
        // it here and gets it back when the Tab chain comes round.
        QTest::keyClick(window(), Qt::Key_Tab);
        // Counts the press above as the first, so at most 120 are sent. The limit ends the loop
        // when the target is not in the Tab chain, and the check below then names it.
        for (int presses = 1; !target->hasActiveFocus() && presses < 120; ++presses)
            QTest::keyClick(window(), Qt::Key_Tab);
        QVERIFY2(target->hasActiveFocus(), qPrintable(name + QStringLiteral(" is not reached with Tab")));
        settle();
        shot(shotName);
    }

    // The Browse tab with its popular tags, a tag's items, and one item;
    // the focus ring on a tab, a chip, a card and a button.
    void shootLibrary(const QString &mode)
    {
        QVERIFY(click(QStringLiteral("tabBrowse")));
        // The chips depend on the tags having arrived, so this wait is longer than the usual five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("tagChipFaith")), 10000);
        settle();
        shot(QStringLiteral("browse-") + mode);
        shootFocusOn(QStringLiteral("tabBrowse"), QStringLiteral("focus-tab-") + mode);
        shootFocusOn(QStringLiteral("tagChipFaith"), QStringLiteral("focus-chip-") + mode);

        QVERIFY(click(QStringLiteral("tagChipFaith")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("tagCard0")), 10000);
        settle();
        // Two navigators are at work. A tag opens inside the Browse tab, on the root screen's own
        // browseNavigator(), while the item screen below goes onto the main one. So the tag screen
        // is found through the root screen, the first entry of the main navigator.
        auto *root = qobject_cast<RootScreen *>(NavService::g().navigator()->screens().first());
        auto *tag = qobject_cast<TagScreen *>(root->browseNavigator()->top());
        QVERIFY(tag);
        QCOMPARE(tag->title(), QStringLiteral("# Faith"));
        shot(QStringLiteral("tag-") + mode);
        shootFocusOn(QStringLiteral("tagCard0"), QStringLiteral("focus-card-") + mode);

        // The card opened the picture series of the tag; the item behind it covers the root
        // screen, and "backButton" uncovers it again for the next slot.
        QVERIFY(click(QStringLiteral("tagCard0")));
        waitForRoute(QStringLiteral("/itemScreen"));
        QTRY_VERIFY(textOf(QStringLiteral("itemText")).size() > 10); // the passage, not its version code
        settle();
        shot(QStringLiteral("item-") + mode);
        shootFocusOn(QStringLiteral("addToPractice"), QStringLiteral("focus-button-") + mode);
        shootFocusOn(QStringLiteral("backButton"), QStringLiteral("focus-back-") + mode);
        QVERIFY(click(QStringLiteral("backButton")));
        waitForRoute(QStringLiteral("/rootScreen"));
    }

    // The editor: suggestions, a plain item, then the Bible tag with the
    // pickers and the passage's preview. Nothing is saved.
    void shootEditor(const QString &mode)
    {
        // Goes to the editor by its route, so it works from whichever root tab the slot before
        // left showing.
        NavService::g().to(QStringLiteral("/itemEdit"), QVariantMap{{QStringLiteral("id"), 0}});
        waitForRoute(QStringLiteral("/itemEdit"));
        typeInto(QStringLiteral("tagInput"), QStringLiteral("p"));
        QTRY_VERIFY(item(QStringLiteral("tagSuggestion0")));
        settle();
        shot(QStringLiteral("editor-suggestions-") + mode);
        // Goes to the field that still has the focus and completes the "p" typed above to
        // "Poetry"; Return then takes the tag.
        typeText(QStringLiteral("oetry"));
        QTest::keyClick(window(), Qt::Key_Return);
        // The name of a selected tag's item holds its id as well as its title. QTRY_VERIFY
        // evaluates the whole expression on each try, tagId() included, so an id of -1 from a list
        // not yet loaded is replaced once the tags are there.
        QTRY_VERIFY(item(QStringLiteral("selected_%1_Poetry").arg(tagId(QStringLiteral("Poetry")))));
        // The tag field has the keyboard back after the frame (its callback is
        // queued behind the frame), ready for the next tag.
        settle();
        QTest::qWait(20);
        // tagInput is a composite, and the focus belongs to the inner item in its "field"
        // property, so that is the one to ask.
        QTRY_VERIFY(item(QStringLiteral("tagInput"))->property("field").value<QQuickItem *>()->hasActiveFocus());
        typeInto(QStringLiteral("titleField"), QStringLiteral("Be still"));
        QQuickItem *content = item(QStringLiteral("contentArea"));
        QVERIFY(content);
        content->forceActiveFocus();
        typeText(QStringLiteral("Be still, and know."));
        settle();
        // A tag, a title and a text are now given, which has to be enough to enable saving. The
        // button is only looked at, never pressed.
        QVERIFY(item(QStringLiteral("saveButton"))->isEnabled());
        shot(QStringLiteral("editor-plain-") + mode);

        typeInto(QStringLiteral("tagInput"), QStringLiteral("Bible"));
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(item(QStringLiteral("referencePicker")));
        // The preview follows from the pickers' starting passage and has to arrive first, so the
        // test waits for words of its text and not merely for the item to exist.
        QTRY_VERIFY_WITH_TIMEOUT(textOf(QStringLiteral("passagePreview")).contains(QLatin1String("In the beginning")), 10000);
        settle();
        shot(QStringLiteral("editor-bible-") + mode);

        // The book picker jumps to the next book starting with a typed letter.
        auto *editor = qobject_cast<ItemEditScreen *>(NavService::g().navigator()->top());
        QVERIFY(editor);
        item(QStringLiteral("bookPicker"))->forceActiveFocus();
        // From Genesis the first "j" finds Joshua, and the second goes on from there to Judges.
        // The comparison in between makes sure the first jump is done before the second key is
        // sent.
        QTest::keyClick(window(), 'j');
        QTRY_COMPARE(editor->title(), QStringLiteral("Joshua 1:1"));
        QTest::keyClick(window(), 'j');
        QTRY_COMPARE(editor->title(), QStringLiteral("Judges 1:1"));
        NavService::g().back();
        waitForRoute(QStringLiteral("/rootScreen"));
    }

    qint64 tagId(const QString &title)
    {
        // An unset list is treated as an empty one, so before the tags are loaded the answer is
        // -1, the same as for an unknown title.
        for (const Tag &tag : TagService::g().tags().value_or(QList<Tag>())) {
            if (tag.title() == title)
                return tag.id();
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first because the data directory removed below is derived from the application's
        // name.
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_server.start());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively(); // a first run
        // The server's address is known only once it has started, and it is put into the
        // environment before initCoreServices() runs, so that it is in place when the services
        // come up.
        qputenv("KARDIA_API_URL", m_server.baseUrl().toString().toUtf8());
        putOnTheServerList({QStringLiteral("Philippians 4:13"), QStringLiteral("John 3:16")});
        // Qt Quick Controls takes its style when the controls are first loaded, so this has to
        // come before openWindow().
        QQuickStyle::setStyle(QStringLiteral("Material"));
        registerPlatformServices();
        // initCoreServices() is a coroutine; waitFor() runs an event loop until it has finished,
        // so the window opens with the services ready.
        QCoro::waitFor(initCoreServices());
        m_engine = m_ui.openWindow();
        QVERIFY(m_engine);
    }

    void signInThroughTheViews()
    {
        // Any screen will do here; which one it is, the next line checks. With the data directory
        // emptied there is no earlier sign-in, so it must be the login screen.
        QVERIFY(waitForTop<Screen>());
        QCOMPARE(NavService::g().navigator()->topRoute(), QStringLiteral("/loginScreen"));
        shot(QStringLiteral("login-light"));

        // "Continue" does nothing while the field is empty.
        QVERIFY(click(QStringLiteral("continueButton")));
        settle();
        QCOMPARE(NavService::g().navigator()->topRoute(), QStringLiteral("/loginScreen"));

        typeInto(QStringLiteral("emailField"), email);
        QTest::keyClick(window(), Qt::Key_Return);
        waitForRoute(QStringLiteral("/loginCodeScreen"));
        // The code comes from the server, standing in for the mail a user would read. It is empty
        // until the application's request has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.latestCode(email).isEmpty(), 10000);
        shot(QStringLiteral("code-light"));

        const QString code = m_server.latestCode(email);
        // For a code such as 4821 this types "482", which must leave the button disabled, and then
        // "1". The button is not clicked: the complete code alone has to sign in.
        typeInto(QStringLiteral("codeField"), code.left(3));
        QVERIFY(!item(QStringLiteral("verifyButton"))->isEnabled());
        typeText(code.right(1)); // the fourth digit signs in
        QTRY_VERIFY_WITH_TIMEOUT(AuthenticatedService::g().isAuthenticated(), 10000);
        waitForRoute(QStringLiteral("/rootScreen"));
        // A depth of 1 shows that the login screens were replaced and not covered, so going back
        // cannot lead to them.
        QCOMPARE(NavService::g().navigator()->depth(), 1);
        QTRY_VERIFY(item(QStringLiteral("practiceCard0")));
        shootRootTabs(QStringLiteral("light"));
    }

    void lookOverThroughTheViews()
    {
        QVERIFY(click(QStringLiteral("tabPractice")));
        settle();
        shot(QStringLiteral("practice-list-light"));
        openFirstCardsModeChoice(QStringLiteral("light"));
        QVERIFY(click(QStringLiteral("modeLookOver")));
        QTRY_VERIFY(qobject_cast<LookScreen *>(NavService::g().navigator()->top()));
        settle();
        shot(QStringLiteral("look-light"));
        hideHalfTheWords(QStringLiteral("light"));
        // "Completed" unlocks once the reading time has passed.
        QVERIFY(!item(QStringLiteral("completedButton"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("completedButton"))->isEnabled(), 15000);
        settle();
        shot(QStringLiteral("look-completed-light"));
        QVERIFY(click(QStringLiteral("completedButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));

        // The mode choice is still open underneath, so the remaining modes are entered from it in
        // turn. "laterButton" leads back to it from each of them.
        QVERIFY(click(QStringLiteral("modeRecord")));
        QTRY_VERIFY(qobject_cast<RecordScreen *>(NavService::g().navigator()->top()));
        settle();
        shot(QStringLiteral("record-light"));
        QVERIFY(click(QStringLiteral("laterButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));

        // No sound system here: the speech fails, and the screen stays usable.
        QVERIFY(click(QStringLiteral("modeListen")));
        QTRY_VERIFY(qobject_cast<ListenScreen *>(NavService::g().navigator()->top()));
        settle();
        // The label must come back to "Play Audio" after the failed attempt, showing that playback
        // can be tried again.
        QTRY_COMPARE(textOf(QStringLiteral("playButton")), QStringLiteral("Play Audio"));
        shot(QStringLiteral("listen-light"));
        QVERIFY(click(QStringLiteral("laterButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));

        // No microphone here: the words come from the timer.
        QVERIFY(click(QStringLiteral("modeSpeak")));
        QTRY_VERIFY(qobject_cast<SpeakScreen *>(NavService::g().navigator()->top()));
        settle();
        shot(QStringLiteral("speak-light"));
        QVERIFY(click(QStringLiteral("hintButton")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("matchedWords")), 10000);
        settle();
        // The words on screen came from the hint alone, so the recognised text is empty between
        // its quotes.
        QCOMPARE(textOf(QStringLiteral("recognizedLine")), QStringLiteral("Recognized: \"\" (final)"));
        shot(QStringLiteral("speak-hint-light"));
        QVERIFY(click(QStringLiteral("laterButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));
        QVERIFY(click(QStringLiteral("backButton")));
        waitForRoute(QStringLiteral("/rootScreen"));
    }

    void libraryLight() { shootLibrary(QStringLiteral("light")); }

    // The pointer resting on "Add Item" shows its tooltip; the editor it opens
    // does not keep it. (Hover is off offscreen, so it is switched on here.)
    void tooltipGoesWithItsPage()
    {
        QVERIFY(click(QStringLiteral("tabBrowse")));
        QTRY_VERIFY(item(QStringLiteral("addItemButton")));
        settle();
        QQuickItem *add = item(QStringLiteral("addItemButton"));
        add->setProperty("hoverEnabled", true);
        const QPoint centre = add->mapToScene(QPointF(add->width() / 2, add->height() / 2)).toPoint();
        // Two moves, the first to a point 40 pixels up and to the left of the centre: the pointer
        // then enters the button from outside, which starts the hover even if it had been resting
        // there.
        QTest::mouseMove(window(), centre - QPoint(40, 40));
        QTest::mouseMove(window(), centre);
        QTRY_VERIFY(m_ui.showsText(QStringLiteral("Add Item")));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre);
        waitForRoute(QStringLiteral("/itemEdit"));
        settle();
        QTRY_VERIFY(!m_ui.showsText(QStringLiteral("Add Item")));
        QTest::keyClick(window(), Qt::Key_Escape);
        // Escape has to close the editor and leave the root screen alone, which the depth of 1
        // confirms.
        QTRY_COMPARE(NavService::g().navigator()->depth(), 1);
        settle();
    }

    // The browse screen's tag search: Enter on a tag's name opens its screen in the Browse tab.
    void searchTags()
    {
        QVERIFY(click(QStringLiteral("tabPractice"))); // the Browse tab starts afresh
        settle();
        QVERIFY(click(QStringLiteral("tabBrowse")));
        settle();
        typeInto(QStringLiteral("tagInput"), QStringLiteral("psa"));
        QTRY_VERIFY(item(QStringLiteral("tagSuggestion0")));
        settle();
        shot(QStringLiteral("browse-search-light"));
        QTest::keyClick(window(), Qt::Key_Down); // the first suggestion, "Psalms"
        QTest::keyClick(window(), Qt::Key_Return);
        // The root screen is still on top of the main navigator, since the search opens the tag
        // within the tab. The cast fails if the tag were opened over everything instead.
        auto *root = qobject_cast<RootScreen *>(NavService::g().navigator()->top());
        QVERIFY(root);
        QTRY_COMPARE(root->browseNavigator()->topRoute(), BrowseNavigator::tagRoute);
        auto *tagScreen = qobject_cast<TagScreen *>(root->browseNavigator()->top());
        QVERIFY(tagScreen);
        QCOMPARE(tagScreen->title(), QStringLiteral("# Psalms"));
        settle();
        QVERIFY(click(QStringLiteral("tabPractice")));
        settle();
    }

    void editorLight() { shootEditor(QStringLiteral("light")); }

    // The first opening explains the game; a drag, a tap and the keyboard
    // (Space, Return) place words; the hint lights the next one.
    void rearrangeThroughTheViews()
    {
        // Runs through the mode twice: the first visit dismisses the instructions without
        // agreeing, so the second must show them again; "OK" on the second is what
        // rearrangeAndTypeDark() later relies on.
        RearrangeScreen *screen = openRearrange();
        QVERIFY(screen);
        QTRY_VERIFY(item(QStringLiteral("instructionsOk")));
        settle();
        shot(QStringLiteral("rearrange-instructions-light"));
        // A click beside the dialog closes it for this time only.
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(8, window()->height() - 8));
        QTRY_COMPARE(NavService::g().navigator()->top(), screen);
        QVERIFY(click(QStringLiteral("laterButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));
        QVERIFY(click(QStringLiteral("modeRearrange")));
        QTRY_VERIFY(item(QStringLiteral("instructionsOk")));
        // The first screen was left with "laterButton", so its pointer must not be used any more
        // and the new screen is fetched.
        screen = qobject_cast<RearrangeScreen *>(NavService::g().navigator()->screens().constLast());
        QVERIFY(screen);
        settle();
        QVERIFY(click(QStringLiteral("instructionsOk")));
        QTRY_COMPARE(NavService::g().navigator()->top(), screen);
        settle();
        shot(QStringLiteral("rearrange-light"));

        dragOnto(correctTile(screen), item(QStringLiteral("answerBox")));
        // Waits for the index before the next tile is sought: correctTile() answers for the
        // current word, and asking too soon would give the tile just placed.
        QTRY_COMPARE(screen->currentWordIndex(), 1);
        QVERIFY(click(correctTile(screen)->objectName()));
        QTRY_COMPARE(screen->currentWordIndex(), 2);
        // Nothing is placed while this waits, because the hint comes by itself after a pause.
        QTRY_VERIFY_WITH_TIMEOUT(screen->showHint(), 8000);
        settle();
        shot(QStringLiteral("rearrange-hint-light"));

        shootFocusOn(correctTile(screen)->objectName(), QStringLiteral("focus-tile-light"));
        QTest::keyClick(window(), Qt::Key_Space);
        QTRY_COMPARE(screen->currentWordIndex(), 3);
        // Sets the focus directly, giving Tab as the reason, since walking the Tab chain has been
        // tried above and only the Return key is new here.
        correctTile(screen)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_COMPARE(screen->currentWordIndex(), 4);
        while (!screen->completed()) {
            const int next = screen->currentWordIndex() + 1;
            QVERIFY(click(correctTile(screen)->objectName()));
            QTRY_COMPARE(screen->currentWordIndex(), next);
        }
        // Holds only because each tile placed above was the correct one; a single wrong tile would
        // change the line, as the dark run shows.
        QCOMPARE(textOf(QStringLiteral("outcomeLine")), QStringLiteral("Placed without corrections"));
        settle();
        shot(QStringLiteral("rearrange-completed-light"));
        QVERIFY(click(QStringLiteral("completedButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));
        NavService::g().backUntil();
        settle();
    }

    // Typed from memory: the hint until the first letter, a wrong key undone,
    // a word supplied by the timer, the rest typed, "Completed".
    void typeThroughTheViews()
    {
        // Does not select the Practice tab itself: the slot before ends on the root screen with
        // that tab showing.
        openFirstCardsModeChoice(QString());
        QVERIFY(click(QStringLiteral("modeType")));
        QVERIFY(waitForTop<TypeScreen>());
        auto *screen = qobject_cast<TypeScreen *>(NavService::g().navigator()->top());
        QCOMPARE(item(QStringLiteral("typeField"))->property("placeholderText").toString(), QStringLiteral("Type here..."));
        shot(QStringLiteral("type-light"));

        const QString first = WordService::normalize(screen->originalWords().first());
        // Needs a letter that is certain to be wrong: "z", unless the first word begins with it,
        // and then "q".
        typeText(first.startsWith(QLatin1Char('z')) ? QStringLiteral("q") : QStringLiteral("z")); // undone
        QCOMPARE(textOf(QStringLiteral("typeField")), QString());
        // The attempt counts although its letter was taken back, and it is why the dark run
        // expects no placeholder any more.
        QVERIFY(screen->hasTyped());
        // No key is pressed during this wait, so the first word can only come from the timer, and
        // the outcome line must leave it out of the words from memory.
        QTRY_COMPARE_WITH_TIMEOUT(screen->currentWordIndex(), 1, 8000); // supplied
        // Typed in normalised form, without a space after it: the last letter alone has to
        // complete the word.
        typeText(WordService::normalize(screen->originalWords().at(1)));
        QCOMPARE(screen->currentWordIndex(), 2);
        // Two letters only, so that the picture shows a word half typed.
        typeText(WordService::normalize(screen->originalWords().at(2)).left(2));
        settle();
        shot(QStringLiteral("type-progress-light"));

        while (!screen->completed())
            typeText(WordService::normalize(screen->originalWords().at(screen->currentWordIndex())));
        QTRY_VERIFY(!item(QStringLiteral("typeField")));
        // Compared while the screen is still open, because typeOutcome() reads its lists; the
        // button below leaves it.
        QCOMPARE(textOf(QStringLiteral("outcomeLine")), typeOutcome(*screen));
        settle();
        shot(QStringLiteral("type-completed-light"));
        QVERIFY(click(QStringLiteral("completedButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));
        NavService::g().backUntil();
        settle();
    }

    // "First letters only" on: each word from its first letter; the
    // outcome line once done; the switch remembered at the next opening,
    // and switched off there.
    void firstLettersThroughTheViews()
    {
        openFirstCardsModeChoice(QString());
        // The slot before finished a run with "completedButton", and its undo bar may still be
        // standing.
        waitForTheUndoBarToGo();
        QVERIFY(click(QStringLiteral("modeType")));
        QVERIFY(waitForTop<TypeScreen>());
        auto *screen = qobject_cast<TypeScreen *>(NavService::g().navigator()->top());
        QVERIFY(!item(QStringLiteral("firstLettersSwitch"))->property("checked").toBool());
        switchFirstLetters(screen, true);
        QTRY_VERIFY(item(QStringLiteral("typeField"))->hasActiveFocus()); // typing goes on at once
        typeFirstLetters(screen, QStringLiteral("type-first-letters-light"));
        QTRY_VERIFY(!item(QStringLiteral("typeField")));
        QCOMPARE(textOf(QStringLiteral("outcomeLine")), typeOutcome(*screen));
        settle();
        shot(QStringLiteral("type-first-letters-completed-light"));
        QVERIFY(click(QStringLiteral("completedButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));

        QVERIFY(click(QStringLiteral("modeType")));
        QVERIFY(waitForTop<TypeScreen>());
        // This is a new screen object, so a checked switch means the setting was kept outside the
        // screen.
        QVERIFY(item(QStringLiteral("firstLettersSwitch"))->property("checked").toBool());
        // Leaves the setting off for rearrangeAndTypeDark(), which types whole words before it
        // turns the switch on.
        switchFirstLetters(qobject_cast<TypeScreen *>(NavService::g().navigator()->top()), false);
        QVERIFY(click(QStringLiteral("laterButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));
        NavService::g().backUntil();
        settle();
    }

    void accountAndSettings()
    {
        // The menu button reached by the keyboard shows its tooltip, which
        // goes with the page the menu leaves.
        item(QStringLiteral("userMenuButton"))->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(m_ui.showsText(QStringLiteral("User menu")));
        QVERIFY(click(QStringLiteral("userMenuButton")));
        settle();
        QVERIFY(click(QStringLiteral("menuProfile")));
        waitForRoute(QStringLiteral("/accountScreen"));
        settle();
        QTRY_VERIFY(!m_ui.showsText(QStringLiteral("User menu")));
        QVERIFY(item(QStringLiteral("backButton")));
        shot(QStringLiteral("account-light"));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_COMPARE(NavService::g().navigator()->depth(), 1);
        settle();

        QVERIFY(click(QStringLiteral("userMenuButton")));
        settle();
        QVERIFY(click(QStringLiteral("menuSettings")));
        waitForRoute(QStringLiteral("/settingsScreen"));
        shot(QStringLiteral("settings-light"));
        // A reminder time that does not read is refused under its field
        // (and still shown after the theme changes).
        typeInto(QStringLiteral("remindTime"), QStringLiteral("7"));
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_COMPARE(item(QStringLiteral("remindTime"))->property("errorText").toString(),
                     QStringLiteral("Use a time like 08:00"));
        QCOMPARE(item(QStringLiteral("remindTime"))->property("text").toString(), QStringLiteral("08:007"));
        shot(QStringLiteral("settings-reminder-refused-light"));

        QVERIFY(click(QStringLiteral("darkModeSwitch")));
        // The theme stays dark from here on, and the slots that follow rely on it for their
        // pictures.
        QTRY_VERIFY(ThemeState::g().isDarkMode());
        QTest::qWait(MyApp::themeAnimationMs); // the theme fades in
        settle();
        // The rebuilt interface still shows the settings screen, now dark.
        QCOMPARE(NavService::g().navigator()->topRoute(), QStringLiteral("/settingsScreen"));
        // The items are looked up again, because the interface was rebuilt with the theme. The
        // unsaved "08:007" in the next check shows that typed text outlives the rebuild.
        QVERIFY(item(QStringLiteral("darkModeSwitch"))->property("checked").toBool());
        QCOMPARE(item(QStringLiteral("remindTime"))->property("text").toString(), QStringLiteral("08:007"));
        shot(QStringLiteral("settings-dark"));

        QVERIFY(click(QStringLiteral("userMenuButton")));
        settle();
        QVERIFY(click(QStringLiteral("menuProfile")));
        waitForRoute(QStringLiteral("/accountScreen"));
        shot(QStringLiteral("account-dark"));
        // Two screens lie over the root by now, settings and account; this leaves them both before
        // the tabs are clicked.
        NavService::g().backUntil();
        settle();
        shootRootTabs(QStringLiteral("dark"));
        QVERIFY(click(QStringLiteral("tabPractice")));
        settle();
        openFirstCardsModeChoice(QStringLiteral("dark"));
        QVERIFY(click(QStringLiteral("modeLookOver")));
        QTRY_VERIFY(qobject_cast<LookScreen *>(NavService::g().navigator()->top()));
        settle();
        shot(QStringLiteral("look-dark"));
        hideHalfTheWords(QStringLiteral("dark"));
        QVERIFY(click(QStringLiteral("laterButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));
        QVERIFY(click(QStringLiteral("modeSpeak")));
        QTRY_VERIFY(qobject_cast<SpeakScreen *>(NavService::g().navigator()->top()));
        settle();
        QVERIFY(click(QStringLiteral("hintButton")));
        QTRY_VERIFY(item(QStringLiteral("recognizedLine")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("matchedWords")), 10000);
        settle();
        shot(QStringLiteral("speak-hint-dark"));
        QVERIFY(click(QStringLiteral("laterButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));
        QVERIFY(click(QStringLiteral("modeListen")));
        QTRY_VERIFY(qobject_cast<ListenScreen *>(NavService::g().navigator()->top()));
        settle();
        shot(QStringLiteral("listen-dark"));
        QVERIFY(click(QStringLiteral("laterButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));
        NavService::g().backUntil();
        settle();
    }

    void libraryDark() { shootLibrary(QStringLiteral("dark")); }
    void editorDark() { shootEditor(QStringLiteral("dark")); }

    // Seen once, the instructions stay away.
    void rearrangeAndTypeDark()
    {
        RearrangeScreen *screen = openRearrange();
        QVERIFY(screen);
        // Gives a dialog time to appear, since its absence can only be checked after a pause. With
        // no dialog open, top() is the rearrange screen itself.
        QTest::qWait(300);
        QCOMPARE(NavService::g().navigator()->top(), screen);
        shot(QStringLiteral("rearrange-dark"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->showHint(), 8000);
        settle();
        shot(QStringLiteral("rearrange-hint-dark"));
        shootFocusOn(correctTile(screen)->objectName(), QStringLiteral("focus-tile-dark"));

        // One tile out of turn, then each in order: one correction.
        for (int row = 0; row < screen->tiles()->count(); ++row) {
            // Clicks the first row that is not correct and stops there, so that exactly one
            // correction is counted and the outcome line uses the singular.
            if (!screen->tiles()->isCorrect(row)) {
                QVERIFY(click(QStringLiteral("tile%1").arg(row)));
                break;
            }
        }
        QCOMPARE(screen->corrections(), 1);
        while (!screen->completed()) {
            const int next = screen->currentWordIndex() + 1;
            QVERIFY(click(correctTile(screen)->objectName()));
            QTRY_COMPARE(screen->currentWordIndex(), next);
        }
        QCOMPARE(textOf(QStringLiteral("outcomeLine")), QStringLiteral("Placed with 1 correction"));
        settle();
        shot(QStringLiteral("rearrange-completed-dark"));
        QVERIFY(click(QStringLiteral("completedButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));

        // Typed once, the hint stays away; a supplied word in the primary
        // colour; then the rest by first letters.
        waitForTheUndoBarToGo();
        QVERIFY(click(QStringLiteral("modeType")));
        QVERIFY(waitForTop<TypeScreen>());
        auto *type = qobject_cast<TypeScreen *>(NavService::g().navigator()->top());
        QCOMPARE(item(QStringLiteral("typeField"))->property("placeholderText").toString(), QString());
        typeText(WordService::normalize(type->originalWords().first()));
        // Index 2 stands for two words done: the first was typed, and the second comes from the
        // timer during the wait. That makes entry 1 of timerGivenWords() true, which is checked
        // once the run is complete.
        QTRY_COMPARE_WITH_TIMEOUT(type->currentWordIndex(), 2, 8000);
        settle();
        shot(QStringLiteral("type-dark"));
        switchFirstLetters(type, true);
        // Starts in the middle of the passage, so its halfway picture is taken between the third
        // word and the last.
        typeFirstLetters(type, QStringLiteral("type-first-letters-dark"));
        QVERIFY(type->timerGivenWords().at(1));
        QTRY_COMPARE(textOf(QStringLiteral("outcomeLine")), typeOutcome(*type));
        settle();
        shot(QStringLiteral("type-first-letters-completed-dark"));
        switchFirstLetters(type, false); // off again, as it was
        QVERIFY(click(QStringLiteral("completedButton")));
        waitForRoute(QStringLiteral("/practiceScreen"));
        NavService::g().backUntil();
        settle();
    }

    void darkSignInScreensAndLogout()
    {
        QVERIFY(click(QStringLiteral("userMenuButton")));
        settle();
        QVERIFY(click(QStringLiteral("menuLogout")));
        waitForRoute(QStringLiteral("/loginScreen"));
        // Signing out has to end the session as well as change the screen.
        QVERIFY(!AuthenticatedService::g().isAuthenticated());
        settle();
        shot(QStringLiteral("login-dark"));

        typeInto(QStringLiteral("emailField"), email);
        QVERIFY(click(QStringLiteral("continueButton")));
        waitForRoute(QStringLiteral("/loginCodeScreen"));
        shot(QStringLiteral("code-dark"));

        // A wrong code: message, empty field, still on the code screen.
        const QString right = m_server.latestCode(email);
        // Normally "1111", and "2222" only if the server happened to issue "1111", so the code
        // typed is wrong in either case.
        const QString wrong = right == QStringLiteral("1111") ? QStringLiteral("2222") : QStringLiteral("1111");
        typeInto(QStringLiteral("codeField"), wrong);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("snackbarText")),
                                  wrong + QStringLiteral(" is not correct. Please check it again."), 10000);
        // The field is emptied after a refusal, so a user can type the next code without deleting
        // the old one.
        QTRY_COMPARE(textOf(QStringLiteral("codeField")), QString());
        QCOMPARE(NavService::g().navigator()->topRoute(), QStringLiteral("/loginCodeScreen"));
        shot(QStringLiteral("code-wrong-dark"));

        // Back to the sign-in screen with the address still there.
        QVERIFY(click(QStringLiteral("backToEmailButton")));
        waitForRoute(QStringLiteral("/loginScreen"));
        QCOMPARE(textOf(QStringLiteral("emailField")), email);
    }

    void cleanupTestCase()
    {
        // Destroys the engine and the QML objects it owns at a fixed point, before the line below
        // runs, and not only when the test object itself goes.
        m_engine.reset();
        gi.reset();
    }
};

// Supplies main(), which creates the application object and runs the slots. The moc file is
// included below because a class with Q_OBJECT defined in a .cpp file needs its generated code in
// the same file.
QTEST_MAIN(UiTest)
#include "ui.test.moc"

// The type mode through its screen class (a table of keystroke sequences,
// the word timer, the hint, grading, texts without words) and once through
// the real text field offscreen.
#include "mode.fixture.h"

#include "screens/practice/practice.screen.h"
#include "screens/practice/type.screen.h"
#include "storage/storage.service.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <chrono>

Q_IMPORT_QML_PLUGIN(KardiaPlugin)

using namespace std::chrono_literals;

namespace {

const auto longDelay = 1h;

// A step as the field reports it: "TEXT" with the cursor at its end,
// "TEXT|N" with the cursor at N; "timeout" lets the running word timer fire.
void runStep(TypeScreen &screen, const QString &step)
{
    if (step == QStringLiteral("timeout")) {
        QVERIFY2(screen.wordTimerActive(), "no word timer running");
        screen._onWordTimeout();
        return;
    }
    const qsizetype bar = step.lastIndexOf(QLatin1Char('|'));
    if (bar > 0)
        screen.input()->setValue(step.left(bar), step.mid(bar + 1).toInt());
    else
        screen.input()->setValue(step, int(step.size()));
}

// The item with that objectName in the visual tree, or null.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QList<bool> flags(const QString &bits)
{
    QList<bool> list;
    for (QChar bit : bits)
        list << (bit == QLatin1Char('1'));
    return list;
}

} // namespace

class TypeScreenTest : public QObject
{
    Q_OBJECT

    ModeFixture m_fixture;

    Navigator &stack() { return ModeFixture::stack(); }
    TypeScreen *open(qint64 id, const QString &text)
    {
        return ModeFixture::open(std::make_unique<TypeScreen>(ModeFixture::listed(id, text)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QVERIFY(m_fixture.start());
    }
    void init()
    {
        m_fixture.newRun();
        StorageService::box().remove(TypeScreen::hasTypedKey);
    }
    void cleanup() { m_fixture.closeScreens(); }
    void cleanupTestCase() { m_fixture.end(); }

    void theModeChoiceOpensIt()
    {
        NavService::g().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(ModeFixture::listed(1, "a b")));
        qobject_cast<PracticeScreen *>(stack().top())->_onModeSelected(int(PracticeMode::type));
        auto *screen = qobject_cast<TypeScreen *>(stack().top());
        QVERIFY(screen);
        QCOMPARE(screen->originalWords(), (QStringList{"a", "b"}));
        QCOMPARE(screen->timerGivenWords(), (QList<bool>{false, false}));
        QVERIFY(screen->wordTimerActive()); // from the opening on
    }

    // After the steps: the field, the words taken, the state of the current
    // word, whether the last step (re)started the word timer, the supplied
    // words, and whether a letter or digit was typed.
    void keystrokes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("lastValid");
        QTest::addColumn<bool>("timerRestarted");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("hasTyped");

        QTest::newRow("taken without its comma")
            << "beginning, God" << QStringList{"b", "be", "beg", "begin", "beginnin", "beginning"}
            << "" << 0 << "beginning," << "" << true << "00" << true;
        QTest::newRow("accepted prefix") << "God" << QStringList{"g"} << "g" << 1 << "" << "g" << true << "0" << true;
        QTest::newRow("a wrong key undone") << "God" << QStringList{"g", "gx"} << "g" << 1 << "" << "g" << false << "0" << true;
        QTest::newRow("capitals accepted") << "God" << QStringList{"G", "GO"} << "GO" << 2 << "" << "go" << true << "0" << true;
        QTest::newRow("undone to the normalised form")
            << "Behold" << QStringList{"B", "Be", "Bex"} << "be" << 2 << "" << "be" << false << "0" << true;
        QTest::newRow("a wrong first key clears") << "God" << QStringList{"x"} << "" << 0 << "" << "" << false << "0" << true;
        QTest::newRow("an apostrophe stays") << "God" << QStringList{"'"} << "'" << 1 << "" << "" << false << "0" << false;
        QTest::newRow("punctuation inside a word")
            << "don't go" << QStringList{"d", "don", "don'", "dont"} << "" << 0 << "don't" << "" << true << "00" << true;
        QTest::newRow("surrounding spaces trimmed") << "God" << QStringList{" g "} << " g " << 3 << "" << "g" << true << "0" << true;
        QTest::newRow("a cursor move checks again")
            << "God" << QStringList{"Go", "Go|1"} << "Go" << 1 << "" << "go" << true << "0" << true;
        QTest::newRow("a dash takes no letter") << "— amen" << QStringList{"a"} << "" << 0 << "" << "" << false << "00" << true;
        QTest::newRow("a dash is supplied")
            << "— amen" << QStringList{"a", "timeout"} << "" << 0 << "—" << "" << true << "10" << true;
        QTest::newRow("the timer supplies every word")
            << "a b c" << QStringList{"timeout", "timeout", "timeout"} << "" << 0 << "a b c" << "" << false << "111" << false;
        QTest::newRow("typed, supplied, typed")
            << "In the beginning" << QStringList{"in", "timeout", "b"} << "b" << 1 << "In the" << "b" << true << "010" << true;
        QTest::newRow("input after the end is ignored")
            << "Amen." << QStringList{"amen", "x"} << "x" << 1 << "Amen." << "" << false << "0" << true;
    }
    void keystrokes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        QFETCH(QString, field);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, lastValid);
        QFETCH(bool, timerRestarted);
        QFETCH(QString, given);
        QFETCH(bool, hasTyped);

        TypeScreen *screen = open(2, text);
        screen->setWordDelay(longDelay);
        for (int i = 0; i < steps.size() - 1; ++i)
            runStep(*screen, steps.at(i));
        QTest::qWait(40); // a restarted timer has more time left than this one
        const int before = screen->wordTimerRemaining();
        runStep(*screen, steps.last());

        QCOMPARE(screen->input()->text(), field);
        QCOMPARE(screen->input()->cursorPosition(), cursor);
        QCOMPARE(screen->typedText(), typed);
        QCOMPARE(screen->currentWordIndex(), typed.isEmpty() ? 0 : int(typed.split(QLatin1Char(' ')).size()));
        QCOMPARE(screen->lastValidText(), lastValid);
        QCOMPARE(screen->wordTimerActive() && screen->wordTimerRemaining() > before + 20, timerRestarted);
        QCOMPARE(screen->timerGivenWords(), flags(given));
        QCOMPARE(screen->hasTyped(), hasTyped);
        QCOMPARE(StorageService::box().read(TypeScreen::hasTypedKey), hasTyped ? QJsonValue(true) : QJsonValue(QJsonValue::Undefined));
        QCOMPARE(screen->completed(), screen->currentWordIndex() == screen->originalWords().size());
        QCOMPARE(screen->wordTimerActive(), !screen->completed());
    }

    // Supplied words in the given colour; the words as written, escaped.
    void progressText()
    {
        TypeScreen *screen = open(3, QStringLiteral("<In> the beginning"));
        screen->setWordDelay(longDelay);
        QCOMPARE(screen->_buildProgressText(Qt::red), QString());
        screen->input()->setValue(QStringLiteral("in"), 2);
        screen->_onWordTimeout();
        QCOMPARE(screen->_buildProgressText(QColor(0x12, 0x34, 0x56)),
                 QStringLiteral("&lt;In&gt; <span style=\"color:#123456;font-weight:500\">the</span>"));
    }

    // Once with the real four seconds: the first word comes by itself.
    void theWordTimerForReal()
    {
        QElapsedTimer clock;
        clock.start();
        TypeScreen *screen = open(4, QStringLiteral("Amen"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->typedText(), QStringLiteral("Amen"), 10000);
        QVERIFY2(clock.elapsed() >= 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(screen->timerGivenWords(), QList<bool>{true});
        QVERIFY(screen->completed());
        QVERIFY(!screen->wordTimerActive());
    }

    // "Type here..." until a letter or digit is typed, then never again.
    void theHintGoesForGood()
    {
        const ItemWithTags item = ModeFixture::listed(5, QStringLiteral("Be still"));
        TypeScreen *first = ModeFixture::open(std::make_unique<TypeScreen>(item));
        QVERIFY(!first->hasTyped());
        first->input()->setValue(QStringLiteral("!"), 1);
        QVERIFY(!first->hasTyped());
        first->input()->setValue(QStringLiteral("q"), 1); // wrong, still typed
        QVERIFY(first->hasTyped());
        first->_done();
        QTRY_COMPARE(stack().depth(), 1);

        StorageContainer::flush();
        StorageContainer::closeAll(); // read back from the disk
        TypeScreen *second = ModeFixture::open(std::make_unique<TypeScreen>(item));
        QVERIFY(second->hasTyped());
    }

    void leaving_data()
    {
        QTest::addColumn<bool>("finish");
        QTest::addColumn<QList<int>>("grades");
        QTest::newRow("Type Later") << false << QList<int>{};
        QTest::newRow("Completed") << true << QList<int>{6};
    }
    void leaving()
    {
        QFETCH(bool, finish);
        QFETCH(QList<int>, grades);
        TypeScreen *screen = open(6, QStringLiteral("Jesus wept."));
        screen->setWordDelay(longDelay);
        screen->input()->setValue(QStringLiteral("jesus"), 5);
        if (finish)
            screen->_onWordTimeout(); // a supplied word still counts
        QCOMPARE(screen->completed(), finish);
        screen->_done();
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(ModeFixture::gradesGiven(), grades);
    }

    // Nothing to type: completed from the start, with no timer and the input
    // ignored. A lone dash is one word, refusing letters until it is
    // supplied. Either way the screen can be left.
    void textsWithoutLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("later");
        QTest::newRow("empty, completed") << "" << false;
        QTest::newRow("blank, completed") << "  \n " << false;
        QTest::newRow("a dash, later") << "—" << true;
        QTest::newRow("a dash, supplied") << "—" << false;
    }
    void textsWithoutLetters()
    {
        QFETCH(QString, text);
        QFETCH(bool, later);
        TypeScreen *screen = open(7, text);
        const bool words = !screen->originalWords().isEmpty();
        QCOMPARE(screen->completed(), !words);
        QCOMPARE(screen->wordTimerActive(), words);
        screen->input()->setValue(QStringLiteral("a"), 1);
        QCOMPARE(screen->input()->text(), words ? QString() : QStringLiteral("a"));
        QCOMPARE(screen->typedText(), QString());
        if (!later)
            screen->_onWordTimeout();
        QCOMPARE(screen->typedText(), words && !later ? text : QString());
        QCOMPARE(screen->completed(), !later);
        screen->_done();
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(ModeFixture::gradesGiven(), later ? QList<int>{} : QList<int>{6});
    }

    // Keys into the real field: a wrong key is undone with the cursor at the
    // end, a cursor move is checked again, and the screen's own changes of
    // the field never come back to it as input.
    void throughTheRealField()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Kardia
            ApplicationWindow {
                width: 800; height: 600; visible: true
                NavigatorView { anchors.fill: parent; navigator: NavService.navigator }
            })");
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        TypeScreen *screen = open(8, QStringLiteral("God is"));
        screen->setWordDelay(longDelay);
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = findItem(window->contentItem(), QStringLiteral("typeField"))));
        QTRY_VERIFY(field->hasActiveFocus()); // focused on opening
        QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("Type here..."));
        QSignalSpy changes(screen->input(), &TextEditingController::valueChanged);

        QTest::keyClick(window, Qt::Key_G);
        QCOMPARE(field->property("text").toString(), QStringLiteral("g"));
        QCOMPARE(screen->lastValidText(), QStringLiteral("g"));
        QCOMPARE(field->property("placeholderText").toString(), QString());

        changes.clear();
        QTest::keyClick(window, Qt::Key_X);
        QCOMPARE(field->property("text").toString(), QStringLiteral("g"));
        QCOMPARE(field->property("cursorPosition").toInt(), 1);
        QCOMPARE(changes.size(), 2); // the key, then the undo; nothing echoed back

        QTest::keyClick(window, 'O', Qt::ShiftModifier);
        QCOMPARE(field->property("text").toString(), QStringLiteral("gO"));
        QTest::qWait(40);
        const int before = screen->wordTimerRemaining();
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(screen->input()->cursorPosition(), 1);
        QVERIFY(screen->wordTimerRemaining() > before + 20); // checked again, accepted again

        QTest::keyClick(window, Qt::Key_D); // "gdO": undone to "go", cursor at the end
        QCOMPARE(field->property("text").toString(), QStringLiteral("go"));
        QCOMPARE(field->property("cursorPosition").toInt(), 2);
        QTest::keyClick(window, Qt::Key_D);
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(screen->typedText(), QStringLiteral("God"));
        QTest::keyClick(window, Qt::Key_I);
        QTest::keyClick(window, Qt::Key_S);
        QVERIFY(screen->completed());
        QTRY_VERIFY(!field->isVisible());

        stack().closeAll();
        QTRY_VERIFY(!findItem(window->contentItem(), QStringLiteral("typeField")));
    }
};

QTEST_MAIN(TypeScreenTest)
#include "type.screen.test.moc"

/*
 * Checks the debug log from the text of one line to what reaches the console. Formatting, time
 * stamps and labels are tested inside this process, where a sink collects the lines that d()
 * produces. Console output and logging rules need a fresh process, so the program starts itself
 * with "--log"; main() then runs logAsChild() instead of the tests, and the parent reads the
 * child's standard error. Both ways take the lines apart with the same pattern, lineShape.
 */
#include "globals/dev.global.h"

#include <QProcess>
#include <QTest>

namespace {

// Runs in a child process: one line of each category, as the console gets them.
int logAsChild()
{
    d(QStringLiteral("a"));
    d(QStringLiteral("b"), DebugName::http);
    d(QStringLiteral("c"), DebugName::http, trace());
    // The trailing space shows whether the console line keeps the message exactly; the parent
    // expects "e " back.
    d(QStringLiteral("e "), DebugName::nav);
    return 0;
}

// Group 1 is the optional microseconds, group 2 the label and group 3 the message. The escape
// sequences turn the bracketed part green and reset the colour before the message.
const QRegularExpression lineShape(QStringLiteral(
    "^\x1b\\[32m\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?\\]\\[([^\\]]+)\\]\x1b\\[0m (.*)$"));

} // namespace

class LogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineBytes()
    {
        // The "%1" has to come out untouched, which shows that the message is not itself treated
        // as a pattern to fill in.
        const QString line = devlog::formatLine(QStringLiteral("hello %1"), QStringLiteral("nav"),
                                                QStringLiteral("2024-05-01T09:30:12.345"));
        QCOMPARE(line.toUtf8(), QByteArray("\x1b[32m[2024-05-01T09:30:12.345][nav]\x1b[0m hello %1"));
    }

    void timeStamp_data()
    {
        QTest::addColumn<int>("micros");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no microseconds") << 0 << QStringLiteral("2024-05-01T09:30:12.345");
        QTest::newRow("microseconds") << 678 << QStringLiteral("2024-05-01T09:30:12.345678");
        // The microseconds are padded to three digits: 5 after 345 milliseconds gives .345005.
        // Unpadded, .3455 would be a different time.
        QTest::newRow("leading zeros") << 5 << QStringLiteral("2024-05-01T09:30:12.345005");
    }

    void timeStamp()
    {
        QFETCH(int, micros);
        QFETCH(QString, expected);
        const QDateTime local(QDate(2024, 5, 1), QTime(9, 30, 12, 345));
        QCOMPARE(devlog::timeStamp(local, micros), expected);
    }

    void getLabel_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QString>("label");
        QTest::newRow("path") << QStringLiteral("/src/screens/settings/theme.service.cpp:12:5 void f()")
                              << QStringLiteral("theme.service");
        QTest::newRow("first line only") << QStringLiteral("a/login.screen.cpp:3:1 g()\nb/other.cpp:9:1 h()")
                                         << QStringLiteral("login.screen");
        QTest::newRow("header") << QStringLiteral("nav.service.h:40:2") << QStringLiteral("nav.service");
        QTest::newRow("no source file") << QStringLiteral("<unknown>") << QString();
    }

    void getLabel()
    {
        QFETCH(QString, trace);
        QFETCH(QString, label);
        // The leading :: is needed because this test method has the same name and hides the global
        // function.
        QCOMPARE(::getLabel(trace), label);
    }

    // The label chosen by d(): category by default, the caller's file when traced.
    void labels()
    {
        QStringList lines;
        devlog::setSink([&](const QString &line) { lines << line; });
        d(QStringLiteral("a"));
        d(QStringLiteral("b"), DebugName::http);
        // The trace points into this source file, so the label is "log.test" and not "http". The
        // next line's trace names no file and falls back to its category.
        d(QStringLiteral("c"), DebugName::http, trace());
        d(QStringLiteral("e"), DebugName::speakScreen, QStringLiteral("no file here"));
        // The sink refers to the local list, so it must be removed before this method returns.
        devlog::setSink({});

        QCOMPARE(lines.size(), 4);
        const QStringList expected{QStringLiteral("mk"), QStringLiteral("http"), QStringLiteral("log.test"),
                                   QStringLiteral("speakScreen")};
        for (int i = 0; i < lines.size(); ++i) {
            const auto match = lineShape.match(lines[i]);
            QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
            QCOMPARE(match.captured(2), expected[i]);
        }
    }

    // The console gets the exact line bytes, and QT_LOGGING_RULES silences a
    // category, traced lines of it included.
    void consoleLinesFollowTheRules_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no rules") << QString()
                                  << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                 QStringLiteral("e ")};
        // The message "c" goes too, though its label is a file name: the rule works on the
        // category, not on the label.
        QTest::newRow("http off") << QStringLiteral("kardia.http.debug=false")
                                  << QStringList{QStringLiteral("a"), QStringLiteral("e ")};
        // The later rule wins for nav, so the order of the two matters.
        QTest::newRow("all but nav off") << QStringLiteral("kardia.*.debug=false\nkardia.nav.debug=true")
                                         << QStringList{QStringLiteral("e ")};
    }
    void consoleLinesFollowTheRules()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, messages);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An inherited message pattern could change the lines. The rules variable is set for each
        // row, even when empty, so an inherited value cannot leak in.
        environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--log")});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitCode(), 0);

        const QString output = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(output.endsWith(QLatin1Char('\n')), qPrintable(output));
        QStringList written;
        // The final newline is cut off first, since split() would otherwise yield an empty last
        // line that fails the pattern.
        for (const QString &line : output.chopped(1).split(QLatin1Char('\n'))) {
            const auto match = lineShape.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            written << match.captured(3);
        }
        QCOMPARE(written, messages);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // This has to come before qExec(), which would take "--log" for one of its own options.
    if (argc == 2 && qstrcmp(argv[1], "--log") == 0)
        return logAsChild();
    LogTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "log.test.moc"

// The look-over and listen screens' highlighted text keeps its line breaks.
#include "screens/practice/karaoke.text.h"

#include <QTest>
#include <QTextDocument>

class KaraokeTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeLinesStayThreeLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("lit");
        const QString threeLines = QStringLiteral("The Lord is my shepherd;\nI shall not want.\nHe maketh me to lie down");
        QTest::newRow("first word") << threeLines << 0.0 << QStringLiteral("The");
        QTest::newRow("into the second line") << threeLines << 0.35 << QStringLiteral("The Lord is my shepherd;\nI");
        QTest::newRow("all") << threeLines << 1.0 << threeLines;
        // Breaks with spaces around them, as typed content may have.
        QTest::newRow("spaced breaks") << QStringLiteral("One two \n three\n \nfour") << 0.3
                                       << QStringLiteral("One two");
    }

    void threeLinesStayThreeLines()
    {
        QFETCH(QString, text);
        QFETCH(double, progress);
        QFETCH(QString, lit);
        KaraokeText karaoke;
        karaoke.setProperty("text", text);
        karaoke.setProperty("progress", progress);
        karaoke.setProperty("highlightColor", QColor(Qt::red));

        // As the label shows it: the same lines, word for word.
        QTextDocument shown;
        shown.setHtml(karaoke.richText());
        const auto lines = [](const QString &plain) {
            QStringList result;
            for (const QString &line : QString(plain).replace(QChar::LineSeparator, QLatin1Char('\n')).split(QLatin1Char('\n')))
                result.append(line.simplified());
            return result;
        };
        QCOMPARE(lines(shown.toPlainText()), lines(text));

        // The highlighted part is the first words, up to the same place.
        const QString html = karaoke.richText();
        const auto spanEnd = html.indexOf(QStringLiteral("</span>"));
        QTextDocument highlighted;
        highlighted.setHtml(html.left(spanEnd + 7));
        QCOMPARE(lines(highlighted.toPlainText()), lines(lit));
        QVERIFY(html.startsWith(QStringLiteral("<span style=\"color:#ff0000")));
    }
};

QTEST_MAIN(KaraokeTextTest)
#include "karaoke.text.test.moc"

// The look-over and listen screens' highlighted text keeps its line breaks,
// with words hidden or not.
#include "screens/practice/fading.cues.h"
#include "screens/practice/karaoke.text.h"

#include <QTest>
#include <QTextBlock>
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
        QTest::addColumn<QList<int>>("hidden");
        const QString threeLines = QStringLiteral("The Lord is my shepherd;\nI shall not want.\nHe maketh me to lie down");
        QTest::newRow("first word") << threeLines << 0.0 << QStringLiteral("The") << QList<int>{};
        QTest::newRow("into the second line") << threeLines << 0.35 << QStringLiteral("The Lord is my shepherd;\nI")
                                              << QList<int>{};
        QTest::newRow("all") << threeLines << 1.0 << threeLines << QList<int>{};
        // Breaks with spaces around them, as typed content may have.
        QTest::newRow("spaced breaks") << QStringLiteral("One two \n three\n \nfour") << 0.3
                                       << QStringLiteral("One two") << QList<int>{};
        // Hidden words on both sides of the highlight and across a break.
        QTest::newRow("hidden words") << threeLines << 0.35 << QStringLiteral("The Lord is my shepherd;\nI")
                                      << QList<int>{1, 4, 5, 8, 12};
        QTest::newRow("all hidden, spaced breaks") << QStringLiteral("One two \n three\n \nfour") << 1.0
                                                   << QStringLiteral("One two \n three\n \nfour")
                                                   << QList<int>{0, 1, 2, 3};
    }

    void threeLinesStayThreeLines()
    {
        QFETCH(QString, text);
        QFETCH(double, progress);
        QFETCH(QString, lit);
        QFETCH(QList<int>, hidden);
        KaraokeText karaoke;
        karaoke.setProperty("text", text);
        karaoke.setProperty("progress", progress);
        karaoke.setProperty("highlightColor", QColor(Qt::red));
        karaoke.setProperty("textColor", QColor(Qt::blue));
        karaoke.setProperty("hiddenWords", QVariant::fromValue(hidden));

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

        // The highlighted part is the first words, up to the same place:
        // what is drawn in red, as letters or as the line of a hidden word.
        QString highlighted;
        for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.foreground().color() == Qt::red || format.underlineColor() == Qt::red)
                    highlighted += it.fragment().text();
            }
        }
        QCOMPARE(lines(highlighted), lines(lit));
        const QString html = karaoke.richText();
        QVERIFY(html.startsWith(QStringLiteral("<span style=\"color:#ff0000")));

        // Each hidden word's letters after the first, unseen over a line of
        // the colour around it; a screen reader gets them as "_".
        const QString trimmed = text.trimmed();
        const QList<WordService::Span> masked = FadingCues::maskedSpans(trimmed, hidden);
        QCOMPARE(html.count(QStringLiteral("color:transparent;text-decoration:underline")), masked.size());
        QCOMPARE(karaoke.plainText(), FadingCues::maskedPlainText(trimmed, masked));
        QCOMPARE(lines(karaoke.plainText()).size(), lines(text).size());
    }
};

QTEST_MAIN(KaraokeTextTest)
#include "karaoke.text.test.moc"

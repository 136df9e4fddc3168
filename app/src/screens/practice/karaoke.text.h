#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A text highlighted word by word up to a position: words are the pieces
// between single spaces that are not blank; with p = progress × speed
// clamped to 0…1, words 0…⌊p × n⌋ are highlighted. Hidden words (indices
// as WordService splits the text) show as their first letter and a line.
class KaraokeText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER m_text NOTIFY changed)
    Q_PROPERTY(double progress MEMBER m_progress NOTIFY changed)
    Q_PROPERTY(double speed MEMBER m_speed NOTIFY changed)
    Q_PROPERTY(QColor highlightColor MEMBER m_highlightColor NOTIFY changed)
    // The colour of the text that is not highlighted, for the lines.
    Q_PROPERTY(QColor textColor MEMBER m_textColor NOTIFY changed)
    Q_PROPERTY(QList<int> hiddenWords MEMBER m_hiddenWords NOTIFY changed)
    Q_PROPERTY(QString richText READ richText NOTIFY changed)
    // The text as a screen reader gets it: hidden letters as "_".
    Q_PROPERTY(QString plainText READ plainText NOTIFY changed)

public:
    using QObject::QObject;

    static QStringList words(const QString &text);
    // How many words are highlighted: min(n, ⌊p × n⌋ + 1), 0 for no words.
    static int highlightedCount(int wordCount, double progress, double speed);

    // The highlighted words and the others, each joined by single spaces.
    QString highlighted() const;
    QString rest() const;
    // The whole text styled, the highlighted words in the highlight colour at
    // medium weight, its line breaks kept; the words themselves are escaped.
    QString richText() const;
    QString plainText() const;

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    double m_progress = 0;
    double m_speed = 1;
    QColor m_highlightColor;
    QColor m_textColor;
    QList<int> m_hiddenWords;
};

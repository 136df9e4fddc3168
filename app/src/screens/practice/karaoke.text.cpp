#include "karaoke.text.h"

#include "fading.cues.h"

#include <algorithm>
#include <cmath>

QStringList KaraokeText::words(const QString &text)
{
    QStringList result;
    for (const QString &piece : text.split(QLatin1Char(' '))) {
        if (!piece.trimmed().isEmpty())
            result.append(piece);
    }
    return result;
}

int KaraokeText::highlightedCount(int wordCount, double progress, double speed)
{
    if (wordCount <= 0)
        return 0;
    const double p = std::clamp(progress * speed, 0.0, 1.0);
    const int k = int(std::floor(p * wordCount));
    return std::min(wordCount, k + 1);
}

QString KaraokeText::highlighted() const
{
    const QStringList all = words(m_text);
    return all.mid(0, highlightedCount(int(all.size()), m_progress, m_speed)).join(QLatin1Char(' '));
}

QString KaraokeText::rest() const
{
    const QStringList all = words(m_text);
    return all.mid(highlightedCount(int(all.size()), m_progress, m_speed)).join(QLatin1Char(' '));
}

namespace {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped().remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
}

// The text from `from` to `to`, escaped, with each line break kept as one and
// each masked place as its letters unseen over a line in `line`, so the line
// is as wide as they are.
QString html(const QString &text, qsizetype from, qsizetype to, const QList<WordService::Span> &masked,
             const QColor &line)
{
    QString result;
    qsizetype at = from;
    for (const WordService::Span &span : masked) {
        const qsizetype start = std::max(span.start, at);
        const qsizetype end = std::min(span.start + span.length, to);
        if (start >= end)
            continue;
        result += escaped(text.mid(at, start - at));
        result += QStringLiteral("<span style=\"color:transparent;text-decoration:underline;"
                                 "text-decoration-color:%1\">%2</span>")
                      .arg(line.name(), escaped(text.mid(start, end - start)));
        at = end;
    }
    return result + escaped(text.mid(at, to - at));
}

} // namespace

QString KaraokeText::richText() const
{
    // The text itself is cut after the last lit word, so its line breaks
    // stay where they are, whether inside a word or between words.
    const QString text = m_text.trimmed();
    const int lit = highlightedCount(int(words(text).size()), m_progress, m_speed);
    if (lit == 0)
        return {};
    int count = 0;
    qsizetype position = 0;
    qsizetype cut = 0;
    for (const QString &piece : text.split(QLatin1Char(' '))) {
        if (!piece.trimmed().isEmpty() && ++count == lit)
            cut = position + piece.size();
        position += piece.size() + 1;
    }
    const QList<WordService::Span> masked = FadingCues::maskedSpans(text, m_hiddenWords);
    return QStringLiteral("<span style=\"color:%1;font-weight:500\">%2</span>%3")
        .arg(m_highlightColor.name(), html(text, 0, cut, masked, m_highlightColor),
             html(text, cut, text.size(), masked, m_textColor));
}

QString KaraokeText::plainText() const
{
    const QString text = m_text.trimmed();
    return FadingCues::maskedPlainText(text, FadingCues::maskedSpans(text, m_hiddenWords));
}

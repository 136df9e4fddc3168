#include "karaoke.text.h"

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

// Escaped, with each line break kept as one.
QString html(const QString &text)
{
    return text.toHtmlEscaped().remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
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
    return QStringLiteral("<span style=\"color:%1;font-weight:500\">%2</span>%3")
        .arg(m_highlightColor.name(), html(text.left(cut)), html(text.mid(cut)));
}

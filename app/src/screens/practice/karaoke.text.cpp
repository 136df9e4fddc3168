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

QString KaraokeText::richText() const
{
    const QString lit = highlighted().toHtmlEscaped();
    const QString plain = rest().toHtmlEscaped();
    QString html = QStringLiteral("<span style=\"color:%1;font-weight:500\">%2</span>")
                       .arg(m_highlightColor.name(), lit);
    if (!plain.isEmpty())
        html += QLatin1Char(' ') + plain;
    return lit.isEmpty() ? plain : html;
}

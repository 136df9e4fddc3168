#include "scripture.copyright.h"

#include "platform/url.opener.h"

#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

namespace {
QString withoutTags(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return QString(text).remove(tag);
}
} // namespace

QList<ScriptureCopyright::Run> ScriptureCopyright::parse(const QString &text)
{
    // The href must be the first attribute, in double quotes, and the link text may hold no tags.
    // An anchor that doesn't fit, such as one around <b>, loses its tags and stays as plain text.
    static const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\"[^>]*>([^<]*)</a>"));
    QList<Run> runs;
    qsizetype from = 0;
    for (auto it = anchor.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        runs.append({withoutTags(text.mid(from, match.capturedStart() - from)), QString()});
        runs.append({match.captured(2), match.captured(1)});
        from = match.capturedEnd();
    }
    runs.append({withoutTags(text.mid(from)), QString()});
    // Adjacent anchors leave empty pieces between them, which are removed here. A link without
    // text is kept.
    runs.removeIf([](const Run &run) { return run.text.isEmpty() && run.link.isEmpty(); });
    return runs;
}

void ScriptureCopyright::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

QVariantList ScriptureCopyright::runs() const
{
    QVariantList list;
    for (const Run &run : parse(m_text))
        list.append(QVariantMap{{QStringLiteral("text"), run.text}, {QStringLiteral("link"), run.link}});
    return list;
}

QString ScriptureCopyright::styledText() const
{
    QString html;
    for (const Run &run : parse(m_text)) {
        // Escaping keeps characters left in the notice from being read as markup.
        if (run.link.isEmpty())
            html += run.text.toHtmlEscaped();
        else
            html += QStringLiteral("<a href=\"%1\">%2</a>").arg(run.link.toHtmlEscaped(), run.text.toHtmlEscaped());
    }
    return html;
}

bool ScriptureCopyright::openLink(const QString &target) const
{
    const QUrl url(target);
    if (!url.isValid() || !gi.isRegistered<UrlOpener>())
        return false;
    return UrlOpener::g().open(url);
}

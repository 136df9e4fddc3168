#pragma once

#include <QString>
#include <stdexcept>

// A request the server refused, thrown where the caller tells the user:
// the server's reason is what they need to put it right.
class RequestRefused : public std::runtime_error
{
public:
    explicit RequestRefused(const QString &reason)
        : std::runtime_error(reason.toStdString()), m_reason(reason)
    {
    }

    // The reason as a sentence for an alert: a capital first, a full stop last.
    QString sentence() const
    {
        QString text = m_reason.trimmed();
        if (text.isEmpty())
            return QStringLiteral("The server refused the request.");
        text[0] = text[0].toUpper();
        if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('?')) && !text.endsWith(QLatin1Char('!')))
            text += QLatin1Char('.');
        return text;
    }

private:
    QString m_reason;
};

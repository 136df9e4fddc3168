#pragma once

#include <QHttpServerResponder>
#include <QString>

#include <stdexcept>

// A request that cannot be served: the status and a short reason for the
// client. Thrown anywhere below a route handler and answered in one place.
class HttpError : public std::runtime_error
{
public:
    using Status = QHttpServerResponder::StatusCode;

    // retryAfterSeconds, when positive, goes out as Retry-After.
    HttpError(Status status, const QString &reason, qint64 retryAfterSeconds = 0)
        : std::runtime_error(reason.toStdString()), m_status(status), m_reason(reason),
          m_retryAfterSeconds(retryAfterSeconds)
    {
    }

    Status status() const { return m_status; }
    const QString &reason() const { return m_reason; }
    qint64 retryAfterSeconds() const { return m_retryAfterSeconds; }

    // The same refusal said of one part of the request: "item 3: …".
    HttpError about(const QString &part) const
    {
        return {m_status, part + QStringLiteral(": ") + m_reason, m_retryAfterSeconds};
    }

    static HttpError badRequest(const QString &reason) { return {Status::BadRequest, reason}; }
    static HttpError notFound(const QString &reason) { return {Status::NotFound, reason}; }

private:
    Status m_status;
    QString m_reason;
    qint64 m_retryAfterSeconds;
};

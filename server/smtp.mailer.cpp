/*
 * Turns a mail into an SMTP message and hands it to libcurl on a background thread. send() queues
 * a copy of the message on a pool with one thread, so deliveries run one after another. Each
 * builds its whole text in memory, opens a fresh curl handle and lets readUpload feed the text to
 * it. A failure ends in the log, since send() has long returned by then.
 */
#include "smtp.mailer.h"

#include "server.log.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>

namespace {

struct Upload
{
    QByteArray data;
    qsizetype offset = 0;
};

// libcurl calls this repeatedly during the transfer. Each call copies what fits and moves the
// offset on; once all is sent the chunk is 0, which tells libcurl that the message has ended.
size_t readUpload(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const size_t chunk = std::min(size * count, size_t(upload->data.size() - upload->offset));
    std::memcpy(buffer, upload->data.constData() + upload->offset, chunk);
    upload->offset += qsizetype(chunk);
    return chunk;
}

QByteArray rfc822Date()
{
    // The C locale keeps day and month names English whatever the machine's locale, and the fixed
    // +0000 holds because the time is UTC.
    return QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss +0000")).toLatin1();
}

} // namespace

SmtpMailer::SmtpMailer(const QString &url, const QString &from)
    : m_url(url.toUtf8()), m_from(from.toUtf8()), m_user(qgetenv("KARDIA_SMTP_USER")),
      m_password(qgetenv("KARDIA_SMTP_PASSWORD"))
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

SmtpMailer::~SmtpMailer()
{
    // Queued mails still use the members and libcurl, so they must finish before the global
    // cleanup.
    m_worker.waitForDone();
    curl_global_cleanup();
}

void SmtpMailer::send(const MailMessage &message)
{
    ++m_pending;
    m_worker.start([this, message] {
        deliver(message);
        --m_pending;
    });
}

void SmtpMailer::deliver(const MailMessage &message) const
{
    // The address was checked to hold no white space, so it cannot add headers.
    Upload upload;
    upload.data = "Date: " + rfc822Date() + "\r\n"
        + "To: <" + message.to.toUtf8() + ">\r\n"
        + "From: <" + m_from + ">\r\n"
        + "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@kardia-server>\r\n"
        + "Subject: " + message.subject.toUtf8() + "\r\n"
        + "Content-Type: text/plain; charset=utf-8\r\n"
        + "\r\n" + message.text.toUtf8().replace("\n", "\r\n");

    CURL *curl = curl_easy_init();
    if (!curl) {
        qCWarning(lcServer) << "mail: cannot start libcurl";
        return;
    }
    const QByteArray recipient = '<' + message.to.toUtf8() + '>';
    curl_slist *recipients = curl_slist_append(nullptr, recipient.constData());
    curl_easy_setopt(curl, CURLOPT_URL, m_url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ('<' + m_from + '>').constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    if (!m_user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.constData());
        // A password only ever travels encrypted.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    } else {
        // Without an account TLS is used if the server offers it, and the mail goes in plain text
        // otherwise.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    }
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // Time-outs must not rely on signals, since this runs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK)
        qCWarning(lcServer) << "mail: sending a sign-in code failed:" << curl_easy_strerror(result);
    // libcurl keeps only a pointer to this list, so it is freed after the transfer.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
}

/*
 * Delivers mail by writing each message to a file of its own in the outbox folder and then logging
 * the code. A failed write throws before anything is logged, so a code on the console always has
 * its file.
 */
#include "outbox.mailer.h"

#include "private.files.h"
#include "server.log.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <stdexcept>

OutboxMailer::OutboxMailer(const QString &folder)
    : m_folder(folder)
{
    // Messages hold sign-in codes in clear.
    PrivateFiles::makeFolder(folder);
    const QDir outbox(folder);
    // Files left from earlier runs are covered too, hidden ones included.
    for (const auto &name : outbox.entryList(QDir::Files | QDir::Hidden))
        PrivateFiles::makeFile(outbox.filePath(name));
}

void OutboxMailer::send(const MailMessage &message)
{
    // The sequence number keeps two messages of the same millisecond apart.
    const QString name = QStringLiteral("%1-%2.eml")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz")))
                             .arg(++m_sequence);
    QSaveFile file(QDir(m_folder).filePath(name));
    const QString content = QStringLiteral("To: %1\nSubject: %2\nX-Kardia-Code: %3\n\n%4")
                                .arg(message.to, message.subject, message.code, message.text);
    // Permissions are narrowed before the content is written. Until commit succeeds nothing
    // appears under the final name.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(content.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error("cannot write to the outbox: " + file.errorString().toStdString());

    // The development outbox stands in for mail: the console shows the code.
    qCInfo(lcServer).noquote() << "sign-in code for" << message.to + u':' << message.code;
}

qsizetype OutboxMailer::pending() const
{
    // Counts the files present now, so messages from earlier runs are included until someone
    // deletes them.
    return QDir(m_folder).entryList({QStringLiteral("*.eml")}, QDir::Files).size();
}

/*
 * Runs one reminder from start to exit inside the event loop. run() queues remind(), which awaits
 * send(); send() checks the kept session, the day's record and the state file in that order and
 * gives up with a log line at the first that rules a notification out. Once one is shown, the
 * process lives on until it is clicked, closed or left unanswered too long, and each of these
 * quits the loop. The day is recorded per user in storage, where later runs find it.
 */
#include "reminder.h"

#include "db/db.exception.h"
#include "db/user.store.h"
#include "globals/dev.global.h"
#include "http/json.decode.h"
#include "platform/desktop.notification.h"
#include "reminder.facts.h"
#include "services/user.h"
#include "storage/storage.container.h"
#include "storage/storage.service.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The day a reminder went out, per user, on this computer.
const QString sentRecord = u"reminders"_s;

void log(const QString &message)
{
    d(u"reminder: "_s + message);
}

// The user an earlier run signed in, while the session lasts.
std::optional<qint64> signedInUser()
{
    auto &kept = StorageService::user();
    const std::optional<QString> expires = kept.cookieExpires();
    const std::optional<QString> detail = kept.detail();
    if (!expires || !detail)
        return std::nullopt;
    const QDateTime expiry = QDateTime::fromString(*expires, Qt::ISODateWithMs);
    if (expiry.isValid() && QDateTime::currentDateTime() > expiry)
        return std::nullopt;
    // Detail that cannot be decoded counts as nobody signed in, rather than letting the exception
    // escape into the coroutine.
    try {
        return User::fromJson(decodeJsonObject(*detail)).id;
    } catch (const std::exception &error) {
        log(u"the signed-in user cannot be read: "_s + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

void startReview()
{
    const QString program = QCoreApplication::applicationFilePath();
    // Detached, since this process quits right after the call and the review must outlive it.
    if (QProcess::startDetached(program, {u"--review"_s}))
        log(u"Practise now: started %1 --review"_s.arg(program));
    else
        log(u"Practise now: %1 --review could not be started"_s.arg(program));
}

// Sends the notification when there is something to say; true when it was
// shown and its answer is to be waited for.
QCoro::Task<bool> send(DesktopNotification &notification)
{
    const std::optional<qint64> user = signedInUser();
    if (!user) {
        log(u"nobody is signed in on this computer; nothing to remind of"_s);
        co_return false;
    }
    // Taken once for both the comparison and the record, so a run that crosses midnight records
    // the day it began.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString key = QString::number(*user);
    const std::shared_ptr<StorageContainer> sent = StorageContainer::open(sentRecord);
    if (sent->read(key).toString() == today) {
        log(u"already sent today (%1)"_s.arg(today));
        co_return false;
    }

    ReminderFacts facts;
    {
        // The store lives only in this block, so it is gone before the wait for an answer begins.
        UserStore state(*user, UserStore::filePathFor(*user));
        try {
            co_await state.openToRead(Reminder::lockWait);
            facts = co_await ReminderFacts::read(state, ScheduleClock::system());
        } catch (const DatabaseBusyException &error) {
            log(u"the state file is in use (%1); no reminder this time"_s.arg(error.message()));
            co_return false;
        } catch (const std::exception &error) {
            log(u"the state file cannot be read (%1); no reminder"_s.arg(QString::fromUtf8(error.what())));
            co_return false;
        }
    }
    if (facts.due == 0) {
        log(u"nothing due"_s);
        co_return false;
    }

    const QString text = facts.text();
    const QString practise = u"Practise now"_s;
    // "default" is the desktop's key for a click on the notification itself; "review" is the
    // button.
    const std::optional<QString> problem = notification.show(
        {u"Kardia"_s, u"Kardia"_s, text, {u"default"_s, practise, u"review"_s, practise},
         {{u"desktop-entry"_s, u"kardia"_s}, {u"category"_s, u"reminder"_s}}});
    if (problem) {
        log(*problem + u"; no reminder"_s);
        co_return false;
    }
    // Recorded only once shown, so a failed attempt leaves the day open for another run; flushed
    // at once because the wait for an answer can last hours.
    sent->write(key, today);
    StorageContainer::flush();
    log(u"sent \"%1\" (notification %2)"_s.arg(text).arg(notification.id()));
    co_return true;
}

QCoro::Task<> remind(DesktopNotification &notification)
{
    const bool shown = co_await send(notification);
    if (!shown) {
        QCoreApplication::quit();
        co_return;
    }
    // A click on the notification and its button both practise.
    QObject::connect(&notification, &DesktopNotification::actionInvoked, &notification, [] {
        startReview();
        QCoreApplication::quit();
    });
    QObject::connect(&notification, &DesktopNotification::closed, &notification, [](uint reason) {
        log(u"the notification was closed (reason %1)"_s.arg(reason));
        QCoreApplication::quit();
    });
    QTimer::singleShot(Reminder::answerWait, &notification, [] {
        log(u"no answer within %1 hours; ending"_s.arg(Reminder::answerWait.count()));
        QCoreApplication::quit();
    });
}

} // namespace

namespace Reminder {

int run()
{
    DesktopNotification notification;
    // Queued so that it runs inside exec(): send() can finish without suspending, as when nobody
    // is signed in, and a quit() before the loop runs would have no effect. The notification
    // outlives the loop because the coroutine and its handlers refer to it.
    QTimer::singleShot(0, &notification, [&notification] { remind(notification); });
    QCoreApplication::exec();
    StorageContainer::flush();
    return 0;
}

} // namespace Reminder

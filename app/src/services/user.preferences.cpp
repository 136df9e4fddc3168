/*
 * Keeps each preference as a member of one JSON object stored under the current user's id. Setters
 * go through write(), which reads the whole object, changes one member, puts it back and flushes.
 * Getters read afresh through mine(), so a change of user takes effect at the next call.
 */
#include "user.preferences.h"

#include "authenticated.service.h"
#include "storage/storage.container.h"

namespace {

const QString firstLettersOnlyKey = QStringLiteral("firstLettersOnly");
const QString goalToldOnKey = QStringLiteral("goalToldOn");
const QString remindAtKey = QStringLiteral("remindAt");
const QString remindAtFormat = QStringLiteral("HH:mm");

StorageContainer &box()
{
    return *StorageContainer::open(QLatin1String(UserPreferences::containerName));
}

} // namespace

QString UserPreferences::userKey()
{
    return QString::number(AuthenticatedService::signedIn() ? AuthenticatedService::g().user()->id : 0);
}

QJsonObject UserPreferences::mine()
{
    // Anything stored that is not an object reads as an empty one, so the getters fall back to
    // their defaults.
    return box().read(userKey()).toObject();
}

void UserPreferences::write(const QString &key, const QJsonValue &value)
{
    QJsonObject preferences = mine();
    // Undefined means delete the member; setRemindAt() passes it to turn the reminder off.
    if (value.isUndefined())
        preferences.remove(key);
    else
        preferences.insert(key, value);
    box().write(userKey(), preferences);
    // On disk before the switch shows it: a rare write, worth the wait.
    StorageContainer::flush();
}

bool UserPreferences::firstLettersOnly()
{
    return mine().value(firstLettersOnlyKey).toBool(false);
}

void UserPreferences::setFirstLettersOnly(bool on)
{
    write(firstLettersOnlyKey, on);
}

QDate UserPreferences::goalToldOn()
{
    return QDate::fromString(mine().value(goalToldOnKey).toString(), Qt::ISODate);
}

void UserPreferences::setGoalToldOn(const QDate &day)
{
    write(goalToldOnKey, day.toString(Qt::ISODate));
}

std::optional<QTime> UserPreferences::remindAt()
{
    const QTime at = QTime::fromString(mine().value(remindAtKey).toString(), remindAtFormat);
    return at.isValid() ? std::optional(at) : std::nullopt;
}

void UserPreferences::setRemindAt(std::optional<QTime> at)
{
    // The format drops seconds: 14:05:30 is stored as "14:05" and read back as 14:05:00.
    write(remindAtKey, at ? QJsonValue(at->toString(remindAtFormat)) : QJsonValue(QJsonValue::Undefined));
}

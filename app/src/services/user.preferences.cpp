#include "user.preferences.h"

#include "authenticated.service.h"
#include "storage/storage.container.h"

namespace {

const QString firstLettersOnlyKey = QStringLiteral("firstLettersOnly");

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
    return box().read(userKey()).toObject();
}

void UserPreferences::write(const QString &key, bool value)
{
    QJsonObject preferences = mine();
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

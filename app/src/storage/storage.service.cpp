/*
 * Gives access to the containers "theme", "user" and "default" through shared static objects.
 * Theme and User open their container on first use and keep it; a stored value of the wrong type
 * reads as absent, or as false for followsSystem.
 */
#include "storage.service.h"

namespace {
const QString isDarkModeKey = QStringLiteral("isDarkMode");
const QString followsSystemKey = QStringLiteral("followsSystem");
}

StorageService::Theme &StorageService::theme()
{
    static Theme instance;
    return instance;
}

StorageService::User &StorageService::user()
{
    static User instance;
    return instance;
}

StorageContainer &StorageService::box()
{
    // The reference outlives this temporary pointer because the table of open containers holds
    // another one, until closeAll().
    return *StorageContainer::open(QStringLiteral("default"));
}

void StorageService::Theme::init()
{
    m_box = StorageContainer::open(QStringLiteral("theme"));
}

StorageContainer &StorageService::Theme::box()
{
    if (!m_box)
        init();
    return *m_box;
}

// None means no choice has been stored, which callers can tell apart from a stored false.
std::optional<bool> StorageService::Theme::isDarkMode()
{
    const QJsonValue value = box().read(isDarkModeKey);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

void StorageService::Theme::isDarkModeWrite(bool value)
{
    box().write(isDarkModeKey, value);
}

bool StorageService::Theme::followsSystem()
{
    return box().read(followsSystemKey).toBool(false);
}

void StorageService::Theme::followsSystemWrite(bool value)
{
    box().write(followsSystemKey, value);
}

void StorageService::User::init()
{
    m_box = StorageContainer::open(QStringLiteral("user"));
}

StorageContainer &StorageService::User::box()
{
    // Calling init() beforehand is optional.
    if (!m_box)
        init();
    return *m_box;
}

std::optional<QString> StorageService::User::text(const QString &key)
{
    const QJsonValue value = box().read(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

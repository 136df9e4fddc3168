#include "theme.service.h"

#include "globals/dev.global.h"
#include "storage/storage.service.h"
#include "theme.state.h"

void ThemeService::init()
{
    d(QStringLiteral("onInit"), DebugName::mk, trace());
    StorageService::theme().init();
    setIsDarkMode(_getIsDarkModeFromStorage());
}

void ThemeService::setIsDarkMode(bool value)
{
    ThemeState::g().setIsDarkMode(value);
    StorageService::theme().isDarkModeWrite(value);
}

bool ThemeService::_getIsDarkModeFromStorage()
{
    return StorageService::theme().isDarkMode().value_or(false);
}

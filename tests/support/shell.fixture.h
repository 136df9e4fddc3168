#pragma once

#include "services/app.state.h"
#include "theme/theme.state.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"

// The services the screens rely on, fresh, with a mounted app navigator.
inline Navigator &startShell()
{
    gi.reset();
    gi.registerSingleton(std::make_unique<ThemeState>(nullptr));
    gi.registerSingleton(std::make_unique<AppState>(nullptr));
    gi.registerSingleton(std::make_unique<NavService>(nullptr));
    gi.registerSingleton(std::make_unique<AuthenticatedService>());
    Navigator &navigator = *NavService::g().navigator();
    navigator.setMounted(true);
    return navigator;
}

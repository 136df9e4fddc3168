#pragma once

#include "app.startup.h"
#include "services/app.state.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "theme/theme.state.h"

// The services the screens rely on, fresh, with a mounted app navigator.
inline Navigator &startShell()
{
    gi.reset();
    gi.registerSingleton(std::make_unique<ThemeState>(nullptr));
    gi.registerSingleton(std::make_unique<AppState>(nullptr));
    registerNavService();
    gi.registerSingleton(std::make_unique<AuthenticatedService>());
    Navigator &navigator = *NavService::g().navigator();
    navigator.setMounted(true);
    return navigator;
}

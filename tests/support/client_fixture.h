#pragma once

#include "blocking_wait.h"

#include "app.startup.h"
#include "db/database.h"
#include "http/http.client.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"

#include <QUrl>

// The HTTP client pointed at a test server, with what its answers reach as at
// start-up: the local store, the session service (a 401 signs out) and the
// navigation service with the unreachable-server alert. The app navigator is
// left unmounted.
inline void startClient(const QUrl &server)
{
    blockingWait(initDatabase());
    blockingWait(initHttpClient());
    httpClient().setBaseUrl(server);
    registerNavService();
    registerAuthenticatedService();
    alertWhenServerUnreachable();
}

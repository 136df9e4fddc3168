#pragma once

#include <QCoroTask>

class AuthenticatedService;
class NavService;

// Start-up: the services every run needs, in their fixed order.
QCoro::Task<> initCoreServices();

// The navigation service, building screens from the app's route table.
NavService &registerNavService();

// The session service: signing in starts initServices, and every 401 of the
// HTTP client (which must exist) signs the user out.
AuthenticatedService &registerAuthenticatedService();

// Shows the "Internet Connection" alert when the HTTP client cannot reach the
// server, once until a request succeeds again, for as long as the registered
// NavService lives.
void alertWhenServerUnreachable();

// The services of a signed-in user; does nothing when they already exist.
QCoro::Task<> initServices();

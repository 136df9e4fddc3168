#pragma once

#include <QCoroTask>

// Start-up: the services every run needs, in their fixed order.
QCoro::Task<> initCoreServices();

// Shows the "Internet Connection" alert when the HTTP client cannot reach the
// server, once until a request succeeds again, for as long as the registered
// NavService lives.
void alertWhenServerUnreachable();

// The services of a signed-in user; does nothing when they already exist.
QCoro::Task<> initServices();

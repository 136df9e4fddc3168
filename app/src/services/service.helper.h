#pragma once

#include <QCoroTask>

// Start-up: the services every run needs, in their fixed order.
QCoro::Task<> initCoreServices();

// The services of a signed-in user; does nothing when they already exist.
QCoro::Task<> initServices();

#pragma once

#include "globals/service.registry.h"

// Placeholder for the live connection; being registered marks that the
// services of a signed-in user exist.
class SocketService : public Registered<SocketService>
{
};

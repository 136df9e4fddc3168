#pragma once

#include "globals/service.registry.h"

#include <functional>
#include <memory>

// Makes a platform facility that a screen owns for its visit (a player, a
// speech engine). Registered once per facility; tests swap `make` for one
// that hands out doubles.
template<typename T>
struct PlatformFactory : Registered<PlatformFactory<T>>
{
    explicit PlatformFactory(std::function<std::unique_ptr<T>()> maker) : make(std::move(maker)) {}

    std::function<std::unique_ptr<T>()> make;
};

#pragma once

#include "storage.container.h"

#include <optional>

// The application's named key-value containers, each opened on first use.
class StorageService
{
public:
    // Container "theme": the dark-mode flag.
    class Theme
    {
    public:
        void init();
        std::optional<bool> isDarkMode() const;
        void isDarkModeWrite(bool value);

    private:
        std::shared_ptr<StorageContainer> m_box;
    };

    static Theme &theme();
    // The default container, for one-time flags.
    static StorageContainer &box();
};

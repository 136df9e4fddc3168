#pragma once

// Loads the dark-mode flag at start-up and sets it everywhere.
class ThemeService
{
public:
    static void init();
    static void setIsDarkMode(bool value);

private:
    static bool _getIsDarkModeFromStorage();
};

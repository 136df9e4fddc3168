#pragma once

// Loads the dark-mode flag at start-up and sets it everywhere. When the user
// follows the system, the desktop's preference (when it states one) decides
// instead; the stored flag is kept as the user set it.
class ThemeService
{
public:
    static void init();
    static void setIsDarkMode(bool value);
    static bool followsSystem();
    static void setFollowsSystem(bool on);
    // Whether the desktop states a light or dark preference.
    static bool systemPreferenceKnown();

private:
    static void apply();
};

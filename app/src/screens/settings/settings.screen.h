#pragma once

#include "navigation/screen.h"

// Shows and switches the dark-mode flag.
class SettingsScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)

public:
    SettingsScreen();

    bool isDarkMode() const;
    Q_INVOKABLE void setDarkMode(bool value);

Q_SIGNALS:
    void isDarkModeChanged();
};

#pragma once

#include "globals/service.registry.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The dark-mode flag that the whole interface follows.
class ThemeState : public QObject, public Registered<ThemeState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)

public:
    // Not default-constructible, so QML takes the registered instance (Registered::create).
    explicit ThemeState(QObject *parent) : QObject(parent) {}

    bool isDarkMode() const { return m_isDarkMode; }
    void setIsDarkMode(bool value);

Q_SIGNALS:
    void isDarkModeChanged();

private:
    bool m_isDarkMode = false;
};

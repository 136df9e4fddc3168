#pragma once

#include "globals/service.registry.h"

#include <QObject>
#include <optional>

// The desktop's light or dark preference. Taken from the registry so tests
// can put a double in its place.
class SystemAppearance : public QObject, public Registered<SystemAppearance>
{
    Q_OBJECT

public:
    using QObject::QObject;

    // True for dark, false for light; none while unknown or when the desktop
    // states no preference.
    virtual std::optional<bool> prefersDark() const = 0;

Q_SIGNALS:
    void changed();
};

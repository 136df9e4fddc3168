#pragma once

#include "navigation/screen.h"

#include <QHash>
#include <QVariant>
#include <functional>
#include <memory>

// The route table: route name -> builder of its screen from the route's arguments.
class Screens
{
public:
    using Builder = std::function<std::unique_ptr<Screen>(const QVariant &arguments)>;

    static const QHash<QString, Builder> &screens();
    // The screen of `route`, or null for a route that is not in the table.
    static std::unique_ptr<Screen> build(const QString &route, const QVariant &arguments);
};

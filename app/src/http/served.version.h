#pragma once

#include <QString>

// A Bible version as "scripture/versions" lists it.
struct ServedVersion
{
    QString code;
    QString name;
    QString language; // the language's name

    friend bool operator==(const ServedVersion &, const ServedVersion &) = default;
};

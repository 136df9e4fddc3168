#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// A Bible version as "scripture/versions" lists it.
struct ServedVersion
{
    QString code;
    QString name;
    QString language; // the language's name

    friend bool operator==(const ServedVersion &, const ServedVersion &) = default;
};

// Each as {code, name, language}, as the version pickers take them.
QVariantList servedVersionsList(const QList<ServedVersion> &served);
// Whether the list has the code, in any case.
bool servesVersion(const QList<ServedVersion> &served, const QString &code);

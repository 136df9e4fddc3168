#pragma once

#include "http/served.version.h"

#include <QList>
#include <QString>
#include <optional>

// A Bible version the server can deliver; `code` is what items store.
struct BibleVersion
{
    QString code;
    QString name;

    friend bool operator==(const BibleVersion &, const BibleVersion &) = default;
};

// A language with its versions; the first version is the default.
struct BibleTranslation
{
    QString code;
    QString name;
    QList<BibleVersion> versions;

    friend bool operator==(const BibleTranslation &, const BibleTranslation &) = default;
};

// The languages in the order the version picker shows them.
const QList<BibleTranslation> &bibleTranslations();

// The table cut down to what the server serves, in the table's order and
// with its names; a served version the table lacks follows under the
// server's language and name.
QList<BibleTranslation> servedTranslations(const QList<ServedVersion> &served);

// The code of the first language that lists the version; none when no language does.
std::optional<QString> languageOfVersion(const QString &versionCode);

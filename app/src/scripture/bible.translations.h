#pragma once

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

// The code of the first language that lists the version; none when no language does.
std::optional<QString> languageOfVersion(const QString &versionCode);

/*
 * Converts the served versions to variant maps, in list order, and searches them for a code.
 */
#include "served.version.h"

#include <QVariantMap>
#include <algorithm>

QVariantList servedVersionsList(const QList<ServedVersion> &served)
{
    QVariantList list;
    for (const ServedVersion &version : served) {
        list.append(QVariantMap{{QStringLiteral("code"), version.code},
                                {QStringLiteral("name"), version.name},
                                {QStringLiteral("language"), version.language}});
    }
    return list;
}

bool servesVersion(const QList<ServedVersion> &served, const QString &code)
{
    // Only the code is compared, and whole: "kjv" finds "KJV" but "kj" does not. An empty list
    // gives false.
    return std::any_of(served.cbegin(), served.cend(), [&](const ServedVersion &version) {
        return version.code.compare(code, Qt::CaseInsensitive) == 0;
    });
}

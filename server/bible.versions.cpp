/*
 * Keeps the fixed list of Bible versions and finds one by its code. Both functions work on the
 * same list, so an entry added there is found by its code with no other change here.
 */
#include "bible.versions.h"

#include <QList>

// The reference stays valid while the process runs, since the list is a static built at the first
// call.
const QList<BibleVersion> &BibleVersion::all()
{
    static const QList<BibleVersion> versions = {
        {QStringLiteral("KJV"), QStringLiteral("King James Version"), QStringLiteral("English"), QStringLiteral("engKJV2006eb"),
         QStringLiteral("King James Version (Authorized Version), 1769 text. Public domain outside the United Kingdom, "
                        "where the rights are vested in the Crown. Text from the "
                        "<a href=\"https://ebible.org/\">eBible.org</a> edition by way of the "
                        "<a href=\"https://crosswire.org/sword/\">CrossWire SWORD Project</a>.")},
        {QStringLiteral("RVA"), QStringLiteral("Reina-Valera Antigua"), QStringLiteral("Español"), QStringLiteral("spaRV1909eb"),
         QStringLiteral("Reina-Valera 1909 (Reina-Valera Antigua). Dominio público. Text from the "
                        "<a href=\"https://ebible.org/\">eBible.org</a> edition by way of the "
                        "<a href=\"https://crosswire.org/sword/\">CrossWire SWORD Project</a>.")},
        {QStringLiteral("WEB"), QStringLiteral("World English Bible"), QStringLiteral("English"), QStringLiteral("engWEB2015eb"),
         QStringLiteral("World English Bible. Public domain; \"World English Bible\" is a trademark of "
                        "<a href=\"https://ebible.org/\">eBible.org</a>. Text by way of the "
                        "<a href=\"https://crosswire.org/sword/\">CrossWire SWORD Project</a>.")},
    };
    return versions;
}

// Gives a copy of the entry, or nullopt for a code not in the list, so "kjv" finds KJV and an
// empty code finds nothing.
std::optional<BibleVersion> BibleVersion::find(const QString &code)
{
    // The first match wins, so codes must differ by more than letter case.
    for (const auto &version : all()) {
        if (version.code.compare(code, Qt::CaseInsensitive) == 0)
            return version;
    }
    return std::nullopt;
}

#pragma once

#include <QString>

#include <optional>

// The key under which the library finds a Bible passage however its
// reference was written: the version code and the canonical reference,
// "KJV Romans 8:28" for "rom 8:28" in "kjv". A Bible item keeps the
// reference as its title and the version as its content.
namespace PassageKey {

// None when the reference cannot be read or the version is empty.
std::optional<QString> of(const QString &reference, const QString &version);

// The case-folded title of the tag that marks Bible items.
inline const QString bibleTagKey = QStringLiteral("bible");

} // namespace PassageKey

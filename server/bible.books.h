#pragma once

#include <QString>

#include <optional>

// The 66 books under the names the application's reference picker writes,
// each with its OSIS name, which is how SWORD knows it.
namespace BibleBooks {

// The OSIS name of a book given by its English name (any letter case).
std::optional<QString> osisName(const QString &name);

} // namespace BibleBooks

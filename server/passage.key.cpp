/*
 * Builds the key from the trimmed, upper-cased version code, a space and the parsed reference's
 * text, so "kjv" and " KJV " lead to the same key.
 */
#include "passage.key.h"

#include "passage.reference.h"

namespace PassageKey {

std::optional<QString> of(const QString &reference, const QString &version)
{
    const QString code = version.trimmed().toUpper();
    if (code.isEmpty())
        return std::nullopt;
    const PassageReading reading = PassageReading::of(reference);
    if (!reading.reference)
        return std::nullopt;
    return code + u' ' + reading.reference->text();
}

} // namespace PassageKey

/*
 * Turns a present but empty text into a message; a missing text passes.
 */
#include "validation.helper.h"

std::optional<QString> Validator::notEmpty(const QString &fieldName, const std::optional<QString> &value)
{
    if (value && value->isEmpty())
        return fieldName + QStringLiteral(" cannot be empty");
    return std::nullopt;
}

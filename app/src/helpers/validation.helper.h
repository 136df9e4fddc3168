#pragma once

#include <QString>
#include <optional>

class Validator
{
public:
    // "<fieldName> cannot be empty" for an empty text; none otherwise
    // (also when there is no text at all).
    static std::optional<QString> notEmpty(const QString &fieldName, const std::optional<QString> &value);
};

#pragma once

#include <QString>
#include <optional>

// The outcome of one server request: the body of a 2xx answer, or none for
// every failure. Server failures are values, never exceptions.
struct HttpResult
{
    std::optional<QString> data;
};

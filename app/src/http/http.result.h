#pragma once

#include <QString>
#include <optional>

// The outcome of one server request: the body of a 2xx answer, or none for
// every failure. Server failures are values, never exceptions.
struct HttpResult
{
    std::optional<QString> data;
    // A request the server refused (4xx but 401): its own reason, which the
    // user is shown, e.g. "the title must be 1 to 100 characters long".
    std::optional<QString> refusal;
    // No answer came at all: no connection, or it timed out.
    bool unreachable = false;
};

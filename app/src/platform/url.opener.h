#pragma once

#include "globals/service.registry.h"

#include <QUrl>

// Hands links to the system's web browser. Only http and https links are
// opened: a notice's link could otherwise run a program or open a local file
// (file:, javascript:, custom schemes). Taken from the registry so tests can
// put a double in its place.
class UrlOpener : public Registered<UrlOpener>
{
public:
    virtual ~UrlOpener() = default;

    // True when the browser took the link; false when it was refused (and
    // logged) or the system could not open it.
    virtual bool open(const QUrl &url) = 0;

    // An absolute http or https link with a host.
    static bool isOpenable(const QUrl &url);
};

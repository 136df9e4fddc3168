#include "desktop.url.opener.h"

#include "globals/dev.global.h"

#include <QDesktopServices>

bool DesktopUrlOpener::open(const QUrl &url)
{
    if (!isOpenable(url)) {
        // The scheme alone: a refused link may carry a script or a local path.
        d(QStringLiteral("url opener: refused a link with the scheme \"%1\"").arg(url.scheme()));
        return false;
    }
    if (QDesktopServices::openUrl(url))
        return true;
    d(QStringLiteral("url opener: the system could not open %1").arg(url.toDisplayString()));
    return false;
}

#pragma once

#include "platform/url.opener.h"

#include <QList>

// A UrlOpener for logic tests: remembers links instead of starting a browser,
// and refuses what the real one refuses.
class FakeUrlOpener final : public UrlOpener
{
public:
    QList<QUrl> opened;
    QList<QUrl> refused;

    bool open(const QUrl &url) override
    {
        (isOpenable(url) ? opened : refused).append(url);
        return isOpenable(url);
    }
};

/*
 * Opens a link through the system unless isOpenable() refuses it.
 */
#pragma once

#include "url.opener.h"

// UrlOpener over QDesktopServices.
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};

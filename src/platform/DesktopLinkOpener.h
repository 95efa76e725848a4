#pragma once
// Links opened through QDesktopServices: the desktop's browser, mail client or URL handler.

#include "platform/LinkOpener.h"

namespace lumeno::platform {

class DesktopLinkOpener : public LinkOpener
{
public:
    bool open(const QString &url) override;
};

} // namespace lumeno::platform

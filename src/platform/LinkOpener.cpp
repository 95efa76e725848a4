/*
 * Hands out the installed link opener or, while none is installed, a shared desktop opener built
 * on first use.
 */
#include "platform/LinkOpener.h"

#include "platform/DesktopLinkOpener.h"

namespace lumeno::platform {

namespace {
LinkOpener *g_installed = nullptr;
}

LinkOpener &LinkOpener::instance()
{
    static DesktopLinkOpener desktop;
    return g_installed ? *g_installed : desktop;
}

void LinkOpener::install(LinkOpener *opener)
{
    g_installed = opener;
}

} // namespace lumeno::platform

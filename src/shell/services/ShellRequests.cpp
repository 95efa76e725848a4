/*
 * Hands out the installed requests, or a catalogue-backed default made on first use; the installed
 * object is not owned.
 */
#include "shell/services/ShellRequests.h"

#include "shell/services/ApisShellRequests.h"

namespace lumeno {

namespace {
ShellRequests *g_installed = nullptr;
}

ShellRequests &ShellRequests::instance()
{
    static ApisShellRequests catalogue;
    return g_installed ? *g_installed : catalogue;
}

void ShellRequests::install(ShellRequests *requests)
{
    g_installed = requests;
}

} // namespace lumeno

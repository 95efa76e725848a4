#pragma once
// Points the main menu's and the match pages' service seams, and the shell's pipeline hooks, at
// the real parts: the account manager, the asset store, the dialog kit, analytics and links. Runs once at
// start, after the application object exists and before the first page.

namespace lumeno {

class ServiceWiring
{
public:
    static void install();
};

} // namespace lumeno

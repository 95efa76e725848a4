#pragma once
// Installs every service seam of the layers, once at start, after the application object
// exists and before the first page: the router's (app, dialogs, main-menu panel, account,
// analytics, pipeline, chat), the cues' preferences, the account manager's page selector, the
// main menu's and the match pages' services. Then checks that none is missing: a missing one
// stops a debug build with its name and is logged as critical in a release build.

class QGuiApplication;

namespace lumeno {

class ServiceWiring
{
public:
    static void install(QGuiApplication &app);
};

} // namespace lumeno

#pragma once
// Connects the features to each other at start: the scenes each page loads, what the router
// asks of the dialogs and the pipeline, and the services that need the app's objects.

class QGuiApplication;
class QQmlApplicationEngine;

namespace lumeno {

struct DeploymentSettings;

class AppWiring
{
public:
    static void registerScenes();
    static void wireRouter(QGuiApplication &app);
};

} // namespace lumeno

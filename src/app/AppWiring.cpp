#include "AppWiring.h"

#include "shell/router/SceneRegistry.h"
#include "shell/router/SharedResources.h"

#include <QGuiApplication>

namespace lumeno {

void registerBuiltScenes();

void AppWiring::registerScenes()
{
    registerBuiltScenes();
    SceneRegistry::setPlaceholder(
        QUrl(QStringLiteral("qrc:/qt/qml/Lumeno/Shell/components/PlaceholderPage.qml")));
}

void AppWiring::wireRouter(QGuiApplication &app)
{
    auto &hooks = SharedResources::hooks();
    hooks.quitApplication = [&app] { app.quit(); };
}

} // namespace lumeno

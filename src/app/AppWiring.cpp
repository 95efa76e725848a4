/*
 * Two static entry points: one registers the built scenes and the placeholder page's address, the
 * other hands the application object to the menu wiring and the service wiring.
 */
#include "AppWiring.h"
#include "ServiceWiring.h"

#include "shell/menu/MenuWiring.h"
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
    MenuWiring::install(&app);
    ServiceWiring::install(app);
}

} // namespace lumeno

/*
 * Hands the built scenes and a placeholder page to the scene registry, then gives the network
 * layer its settings source before installing the menu and service wiring.
 */
#include "AppWiring.h"
#include "ServiceWiring.h"

#include "shell/menu/MenuWiring.h"
#include "shell/router/SceneRegistry.h"
#include "shell/router/SharedResources.h"

#include "startup/SharedData.h"

#include "net/NetEnvironment.h"
#include "startup/Config.h"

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
    // The settings are read inside the lambda, so each call of the provider reports the values of
    // that moment, not those at wiring time.
    NetEnvironment::setProvider([] {
        NetEnvironment env;
        env.serverAddress = Config::SERVER_ADDRESS;
        env.serverPort = Config::SERVER_PORT;
        env.serverLink = Config::SERVER_LINK;
        env.debug = SharedData::Debug;
        return env;
    });

    MenuWiring::install(&app);
    ServiceWiring::install(app);
}

} // namespace lumeno

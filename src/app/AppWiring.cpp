#include "AppWiring.h"

#include "shell/router/SceneRegistry.h"
#include "shell/router/SharedResources.h"

#include "shell/components/Lang.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/SharedData.h"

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
    SharedData::LoadLocalizedTexts = [](const QString &language) {
        LocalizationManager::LoadLocalizedText(language);
        Lang::instance()->notifyLanguageChanged();
    };

    auto &hooks = SharedResources::hooks();
    hooks.quitApplication = [&app] { app.quit(); };
}

} // namespace lumeno

/*
 * Maps scene names to QML files in one static table, with a single placeholder URL as the answer
 * for names that aren't registered.
 */
#include "shell/router/SceneRegistry.h"

namespace lumeno {

QHash<QString, QUrl> &SceneRegistry::table()
{
    static QHash<QString, QUrl> t;
    return t;
}

QUrl &SceneRegistry::placeholder()
{
    static QUrl u;
    return u;
}

void SceneRegistry::add(const QString &sceneName, const QUrl &url)
{
    table().insert(sceneName, url);
}

// Until setPlaceholder() has run, an unknown name yields an empty URL.
QUrl SceneRegistry::url(const QString &sceneName)
{
    return table().value(sceneName, placeholder());
}

bool SceneRegistry::has(const QString &sceneName)
{
    return table().contains(sceneName);
}

void SceneRegistry::setPlaceholder(const QUrl &url)
{
    placeholder() = url;
}

// "playground_tap_fast" becomes "tap_fast"; a name without that text, such as "store", comes back
// unchanged.
QString SceneRegistry::sceneForPage(const QString &page)
{
    QString scene = page;
    scene.remove(QStringLiteral("playground_"));
    return scene;
}

} // namespace lumeno

#pragma once
// Which QML file is the scene of each scene name. The app fills it at start from every feature
// module; the router only knows names.

#include <QHash>
#include <QString>
#include <QUrl>

namespace lumeno {

class SceneRegistry
{
public:
    static void add(const QString &sceneName, const QUrl &url);
    // The scene's file, or the placeholder page when no feature has registered it.
    static QUrl url(const QString &sceneName);
    static bool has(const QString &sceneName);
    static void setPlaceholder(const QUrl &url);

    // The scene a page name loads: the page name without "playground_".
    static QString sceneForPage(const QString &page);

private:
    static QHash<QString, QUrl> &table();
    static QUrl &placeholder();
};

} // namespace lumeno

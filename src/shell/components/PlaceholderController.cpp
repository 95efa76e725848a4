/*
 * Describes a scene by title key, picture and whether it is a game, and offers the two ways out of
 * its page. The three lookups share sceneInfo, which asks the game catalogue first and then a
 * fixed table of pages. An unknown scene gives no entry, and each lookup has its own fallback for
 * that.
 */
#include "shell/components/PlaceholderController.h"

#include "protocol/GameCatalogue.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"

#include <QHash>

#include <optional>

namespace lumeno {

namespace {
struct SceneInfo
{
    QString titleKey;
    QString picture;
    bool game;
};

// The pages that are not games; a game's scene takes its title and picture from its
// catalogue row.
std::optional<SceneInfo> sceneInfo(const QString &sceneName)
{
    // A catalogue row wins over the table below, should both know the name.
    if (const GameInfo *game = GameCatalogue::byScene(sceneName))
        return SceneInfo { QString::fromLatin1(game->titleKey), QString::fromLatin1(game->cardArt), true };
    static const QHash<QString, SceneInfo> pages = {
        { QStringLiteral("profile"), { QStringLiteral("MyProfile"), QStringLiteral("tab_profile"), false } },
        { QStringLiteral("friends"),
            { QStringLiteral("FriendsList"), QStringLiteral("tab_friends"), false } },
        { QStringLiteral("store"), { QStringLiteral("Store"), QStringLiteral("tab_store"), false } },
        { QStringLiteral("leaderboard"),
            { QStringLiteral("LeaderBoard"), QStringLiteral("tab_prizes"), false } },
        { QStringLiteral("lotteries"), { QStringLiteral("Lottery"), QStringLiteral("star"), false } },
    };
    const auto it = pages.constFind(sceneName);
    if (it == pages.cend())
        return std::nullopt;
    return *it;
}
} // namespace

bool PlaceholderController::isGameScene(const QString &sceneName)
{
    const std::optional<SceneInfo> info = sceneInfo(sceneName);
    // An unknown scene counts as no game.
    return info && info->game;
}

QString PlaceholderController::titleKey(const QString &sceneName)
{
    const std::optional<SceneInfo> info = sceneInfo(sceneName);
    return info ? info->titleKey : sceneName;
}

QString PlaceholderController::picture(const QString &sceneName)
{
    const std::optional<SceneInfo> info = sceneInfo(sceneName);
    // "store" gives qrc:/lumeno/art/tab_store.svg; a scene without an entry falls back to
    // tab_lumeno.svg.
    return QStringLiteral("qrc:/lumeno/art/%1.svg").arg(info ? info->picture : QStringLiteral("tab_lumeno"));
}

void PlaceholderController::back()
{
    // The same path as the device's back key.
    SharedResources::instance()->backKeyPressed();
}

void PlaceholderController::leave()
{
    SharedResources::Audio::PlayTabButtonSound();
    // Only asks the pipeline to close and selects no page itself; without an installed
    // PipelineControl just the cue is heard.
    if (PipelineControl *pipeline = Service<PipelineControl>::get())
        pipeline->disconnectPipeline();
}

} // namespace lumeno

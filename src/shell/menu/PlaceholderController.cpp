#include "shell/menu/PlaceholderController.h"

#include "shell/audio/Audio.h"
#include "shell/menu/MenuServices.h"
#include "shell/router/SharedResources.h"

#include <QHash>

namespace lumeno {

namespace {
struct SceneInfo
{
    const char *titleKey;
    const char *picture;
    bool game;
};

// Keyed by scene name, not page name: "playground_" must already be gone. The pointers are to
// string literals, so the entries stay valid for the whole run.
const QHash<QString, SceneInfo> &scenes()
{
    static const QHash<QString, SceneInfo> table = {
        { QStringLiteral("profile"), { "MyProfile", "tab_profile", false } },
        { QStringLiteral("friends"), { "FriendsList", "tab_friends", false } },
        { QStringLiteral("store"), { "Store", "tab_store", false } },
        { QStringLiteral("leaderboard"), { "LeaderBoard", "tab_prizes", false } },
        { QStringLiteral("lotteries"), { "Lottery", "star", false } },
        { QStringLiteral("connect_four"), { "Connect4", "game_connect_four", true } },
        { QStringLiteral("tap_fast"), { "TapFast", "game_tap_fast", true } },
        { QStringLiteral("mensch"), { "Mensch", "game_mensch", true } },
        { QStringLiteral("battle_brains"), { "BattleBrains", "game_battle_brains", true } },
        { QStringLiteral("quiz_wars"), { "QuizWars", "game_quiz_wars", true } },
        { QStringLiteral("word_eater"), { "WordEater", "game_palette", true } },
        { QStringLiteral("dots_and_boxes"), { "DotsAndBoxes", "game_dots_and_boxes", true } },
    };
    return table;
}
} // namespace

bool PlaceholderController::isGameScene(const QString &sceneName)
{
    const auto it = scenes().constFind(sceneName);
    return it != scenes().cend() && it->game;
}

// An unknown name is returned as it is, so the page still has something to show as its title.
QString PlaceholderController::titleKey(const QString &sceneName)
{
    const auto it = scenes().constFind(sceneName);
    return it == scenes().cend() ? sceneName : QString::fromLatin1(it->titleKey);
}

// "store" gives qrc:/lumeno/art/tab_store.svg; an unknown name gives tab_lumeno.svg.
QString PlaceholderController::picture(const QString &sceneName)
{
    const auto it = scenes().constFind(sceneName);
    return QStringLiteral("qrc:/lumeno/art/%1.svg")
        .arg(it == scenes().cend() ? QStringLiteral("tab_lumeno") : QString::fromLatin1(it->picture));
}

// Only marks the key as pressed; the router acts on it at its next frame, so the page is still
// current when this returns.
void PlaceholderController::back()
{
    // The same path as the device's back key.
    SharedResources::instance()->backKeyPressed();
}

void PlaceholderController::leave()
{
    SharedResources::Audio::PlayTabButtonSound();
    MenuServices::current().disconnectPipeline();
}

} // namespace lumeno

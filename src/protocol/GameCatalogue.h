#pragma once
// The one table of the hub's games: every fact that differs from one game to the next (wire
// key, pipeline prepare code, playing state, page and scene, rules hint, music, back key, menu
// card, game-ready message, seats, entry fee). The page router, the main menu, the entry-fee
// fetch, the audio cues and the server's lobby framework read it; adding a game is a row here
// plus the game's own folders and its registration (docs/DEVELOPING.md, "Adding a game").

#include "protocol/Codes.h"
#include "protocol/WireNames.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <string_view>

namespace lumeno {

// What the device back key does on a game's page when no dialog took it.
enum class GameBackAction { Nothing, QuitGameDialog };

struct GameInfo
{
    const char *key; // as the server names the game (WireNames::GAME_NAME_*)
    const char *prefix; // the short prefix of its codes and records ("DB", "C4", …)
    int prepareCode; // the pipeline handshake's sub-request; 0 when no client can start it
    int playingState; // the lobby state that opens its page
    const char *page; // the page name the router selects for the playing state
    const char *scene; // the scene that page loads
    const char *titleKey; // text key of its name
    const char *hintKey; // text key of the rules shown before the first match
    const char *openHintKey; // preference set once the rules were accepted
    const char *music; // the audio cue slot that plays on its page, or nullptr
    GameBackAction back;
    int menuCard; // position of its card in the main menu's game panel, -1 for none
    const char *cardArt; // picture name of its card (qrc:/lumeno/art/<name>.svg)
    bool sendsGameReady; // whether its page sends the game-ready message on opening
    int seats; // seats of a match
    int entryFee; // cups a match costs on the reference server
    const char *nameEnglish; // its name as the server writes it for players (lobby names, activity)
    const char *namePersian; // the same in Persian (UTF-8)

    QString keyString() const { return QString::fromLatin1(key); }
    QString pageString() const { return QString::fromLatin1(page); }
    QString sceneString() const { return QString::fromLatin1(scene); }
    // The item name of the entrance analytics event: the page without "playground_".
    QString entranceItem() const;
};

class GameCatalogue
{
public:
    // Rows in the order the entry fees are fetched (which is also each game's fee slot).
    static constexpr std::array<GameInfo, 7> kGames = { {
        { WireNames::GAME_NAME_BATTLE_BRAINS, "BB", Codes::REQUEST_PREPARE_BB_PLAYER,
            Codes::LOBBY_STATE_HR_PLAYING, "playground_battle_brains", "battle_brains", "BattleBrains",
            "HintBW", "OpenHintBW", "BackgroundBB", GameBackAction::QuitGameDialog, 4, "game_battle_brains",
            true, 4, 1, "Battle Brains", "نبرد مغزها" },
        { WireNames::GAME_NAME_DOTS_AND_BOXES, "DB", Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER,
            Codes::LOBBY_STATE_DB_PLAYING, "playground_dots_and_boxes", "dots_and_boxes", "DotsAndBoxes",
            "HintDB", "OpenHintDB", "BackgroundDB", GameBackAction::QuitGameDialog, 0, "game_dots_and_boxes",
            true, 2, 1, "Dots and Boxes", "نقطه و جعبه" },
        { WireNames::GAME_NAME_TAP_FAST, "TF", Codes::REQUEST_PREPARE_TAP_FAST_PLAYER,
            Codes::LOBBY_STATE_TF_PLAYING, "playground_tap_fast", "tap_fast", "TapFast", "HintTF",
            "OpenHintTF", "BackgroundTF", GameBackAction::QuitGameDialog, 3, "game_tap_fast", true, 4, 1,
            "Tap Fast", "تند بزن" },
        { WireNames::GAME_NAME_QUIZWARS, "QW", Codes::REQUEST_PREPARE_QW_PLAYER,
            Codes::LOBBY_STATE_QW_PLAYING, "playground_quiz_wars", "quiz_wars", "QuizWars", "HintQw",
            "OpenHintQW", "BackgroundQW", GameBackAction::QuitGameDialog, 5, "game_quiz_wars", true, 4, 1,
            "Quiz Wars", "نبرد دانستنی ها" },
        { WireNames::GAME_NAME_MENSCH, "MCH", Codes::REQUEST_PREPARE_MENSCH2_PLAYER,
            Codes::LOBBY_STATE_MCH_PLAYING, "playground_mensch", "mensch", "Mensch", "HintMCH", "OpenHintMch",
            nullptr, GameBackAction::QuitGameDialog, 2, "game_mensch", true, 4, 1, "Mensch", "منچ" },
        { WireNames::GAME_NAME_CONNECT_4, "C4", Codes::REQUEST_PREPARE_CONNECT_4_PLAYER,
            Codes::LOBBY_STATE_C4_PLAYING, "connect_four", "connect_four", "Connect4", "HintC4", "OpenHintC4",
            nullptr, GameBackAction::QuitGameDialog, 1, "game_connect_four", false, 2, 1, "Connect Four",
            "چهارتایی" },
        { WireNames::GAME_NAME_WORD_EATER, "WE", 0, Codes::LOBBY_STATE_WE_PLAYING, "playground_word_eater",
            "word_eater", "WordEater", nullptr, nullptr, nullptr, GameBackAction::Nothing, -1, "game_palette",
            false, 2, 0, "Word Eater", "کلمه خور" },
    } };

    static constexpr std::span<const GameInfo> all() { return kGames; }
    static constexpr int count() { return static_cast<int>(kGames.size()); }

    // The row's position (its fee slot), or -1; usable in constant expressions.
    static constexpr int indexOf(std::string_view key)
    {
        for (std::size_t i = 0; i < kGames.size(); ++i)
            if (key == kGames[i].key)
                return static_cast<int>(i);
        return -1;
    }

    // The page of the game with this key.
    static QString pageOf(std::string_view key) { return kGames[indexOf(key)].pageString(); }

    static const GameInfo *byKey(QStringView key);
    static const GameInfo *byPage(QStringView page);
    static const GameInfo *byScene(QStringView scene);
    static const GameInfo *byPlayingState(int state);
    static const GameInfo *byPrepareCode(int prepareCode);

    // Every game key, in row order.
    static QStringList keys();
    // The game cards of the main menu, in panel order.
    static QList<const GameInfo *> menuCards();
    // The pages of the games, in the order of their playing states.
    static QStringList playgroundPages();
};

} // namespace lumeno

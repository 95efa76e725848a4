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

// A row names its fields (`.key = …`); a field a game does not have is left out and keeps the
// default below (no music, no card, no prepare code, …).
struct GameInfo
{
    const char *key = nullptr; // as the server names the game (WireNames::GAME_NAME_*)
    const char *prefix = nullptr; // the short prefix of its codes and records ("DB", "C4", …)
    int prepareCode = 0; // the pipeline handshake's sub-request; 0 when no client can start it
    int playingState = 0; // the lobby state that opens its page
    const char *page = nullptr; // the page name the router selects for the playing state
    const char *scene = nullptr; // the scene that page loads
    const char *titleKey = nullptr; // text key of its name
    const char *hintKey = nullptr; // text key of the rules shown before the first match
    const char *openHintKey = nullptr; // preference set once the rules were accepted
    const char *music = nullptr; // the looping clip its page plays (assets/sounds/<music>.wav), or nullptr
    GameBackAction back = GameBackAction::Nothing;
    int menuCard = -1; // position of its card in the main menu's game panel, -1 for none
    const char *cardArt = nullptr; // picture name of its card (qrc:/lumeno/art/<name>.svg)
    bool sendsGameReady = false; // whether its page sends the game-ready message on opening
    int seats = 0; // seats of a match
    int entryFee = 0; // cups a match costs on the reference server
    const char *nameEnglish = nullptr; // its name as the server writes it for players (lobby names, activity)
    const char *namePersian = nullptr; // the same in Persian (UTF-8)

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
    static constexpr auto kGames = std::to_array<GameInfo>({
        {
            .key = WireNames::GAME_NAME_BATTLE_BRAINS,
            .prefix = "BB",
            .prepareCode = Codes::REQUEST_PREPARE_BB_PLAYER,
            .playingState = Codes::LOBBY_STATE_HR_PLAYING,
            .page = "playground_battle_brains",
            .scene = "battle_brains",
            .titleKey = "BattleBrains",
            .hintKey = "HintBW",
            .openHintKey = "OpenHintBW",
            .music = "music_battle_brains",
            .back = GameBackAction::QuitGameDialog,
            .menuCard = 4,
            .cardArt = "game_battle_brains",
            .sendsGameReady = true,
            .seats = 4,
            .entryFee = 1,
            .nameEnglish = "Battle Brains",
            .namePersian = "نبرد مغزها",
        },
        {
            .key = WireNames::GAME_NAME_DOTS_AND_BOXES,
            .prefix = "DB",
            .prepareCode = Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER,
            .playingState = Codes::LOBBY_STATE_DB_PLAYING,
            .page = "playground_dots_and_boxes",
            .scene = "dots_and_boxes",
            .titleKey = "DotsAndBoxes",
            .hintKey = "HintDB",
            .openHintKey = "OpenHintDB",
            .music = "music_dots_and_boxes",
            .back = GameBackAction::QuitGameDialog,
            .menuCard = 0,
            .cardArt = "game_dots_and_boxes",
            .sendsGameReady = true,
            .seats = 2,
            .entryFee = 1,
            .nameEnglish = "Dots and Boxes",
            .namePersian = "نقطه و جعبه",
        },
        {
            .key = WireNames::GAME_NAME_TAP_FAST,
            .prefix = "TF",
            .prepareCode = Codes::REQUEST_PREPARE_TAP_FAST_PLAYER,
            .playingState = Codes::LOBBY_STATE_TF_PLAYING,
            .page = "playground_tap_fast",
            .scene = "tap_fast",
            .titleKey = "TapFast",
            .hintKey = "HintTF",
            .openHintKey = "OpenHintTF",
            .music = "music_tap_fast",
            .back = GameBackAction::QuitGameDialog,
            .menuCard = 3,
            .cardArt = "game_tap_fast",
            .sendsGameReady = true,
            .seats = 4,
            .entryFee = 1,
            .nameEnglish = "Tap Fast",
            .namePersian = "تند بزن",
        },
        {
            .key = WireNames::GAME_NAME_QUIZWARS,
            .prefix = "QW",
            .prepareCode = Codes::REQUEST_PREPARE_QW_PLAYER,
            .playingState = Codes::LOBBY_STATE_QW_PLAYING,
            .page = "playground_quiz_wars",
            .scene = "quiz_wars",
            .titleKey = "QuizWars",
            .hintKey = "HintQw",
            .openHintKey = "OpenHintQW",
            .music = "music_quiz_wars",
            .back = GameBackAction::QuitGameDialog,
            .menuCard = 5,
            .cardArt = "game_quiz_wars",
            .sendsGameReady = true,
            .seats = 4,
            .entryFee = 1,
            .nameEnglish = "Quiz Wars",
            .namePersian = "نبرد دانستنی ها",
        },
        {
            .key = WireNames::GAME_NAME_MENSCH,
            .prefix = "MCH",
            .prepareCode = Codes::REQUEST_PREPARE_MENSCH2_PLAYER,
            .playingState = Codes::LOBBY_STATE_MCH_PLAYING,
            .page = "playground_mensch",
            .scene = "mensch",
            .titleKey = "Mensch",
            .hintKey = "HintMCH",
            .openHintKey = "OpenHintMch",
            .back = GameBackAction::QuitGameDialog,
            .menuCard = 2,
            .cardArt = "game_mensch",
            .sendsGameReady = true,
            .seats = 4,
            .entryFee = 1,
            .nameEnglish = "Mensch",
            .namePersian = "منچ",
        },
        {
            .key = WireNames::GAME_NAME_CONNECT_4,
            .prefix = "C4",
            .prepareCode = Codes::REQUEST_PREPARE_CONNECT_4_PLAYER,
            .playingState = Codes::LOBBY_STATE_C4_PLAYING,
            .page = "connect_four",
            .scene = "connect_four",
            .titleKey = "Connect4",
            .hintKey = "HintC4",
            .openHintKey = "OpenHintC4",
            .back = GameBackAction::QuitGameDialog,
            .menuCard = 1,
            .cardArt = "game_connect_four",
            .sendsGameReady = false,
            .seats = 2,
            .entryFee = 1,
            .nameEnglish = "Connect Four",
            .namePersian = "چهارتایی",
        },
        {
            .key = WireNames::GAME_NAME_WORD_EATER,
            .prefix = "WE",
            .playingState = Codes::LOBBY_STATE_WE_PLAYING,
            .page = "playground_word_eater",
            .scene = "word_eater",
            .titleKey = "WordEater",
            .back = GameBackAction::Nothing,
            .menuCard = -1,
            .cardArt = "game_palette",
            .sendsGameReady = false,
            .seats = 2,
            .entryFee = 0,
            .nameEnglish = "Word Eater",
            .namePersian = "کلمه خور",
        },
    });

    static constexpr std::span<const GameInfo> all() { return kGames; }
    static constexpr int count() { return static_cast<int>(kGames.size()); }

    // How many games have page music; each has a music slot of its own, in row order.
    static constexpr int musicCount()
    {
        int count = 0;
        for (const GameInfo &game : kGames)
            count += game.music ? 1 : 0;
        return count;
    }
    // A game's music slot among those (0 for the first row with music), or -1 for a game
    // without music; usable in constant expressions.
    static constexpr int musicIndexOf(std::string_view key)
    {
        int index = 0;
        for (const GameInfo &game : kGames) {
            if (key == game.key)
                return game.music ? index : -1;
            index += game.music ? 1 : 0;
        }
        return -1;
    }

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

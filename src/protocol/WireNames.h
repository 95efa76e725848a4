#pragma once
// Names and small enumerations that both ends of the wire share: the game keys as the server
// names the games, friendship states, online statuses and moderation permission names. The
// client's Config and the server read them from here.

namespace lumeno {

struct WireNames
{
    // Game keys.
    static constexpr char GAME_NAME_BATTLE_BRAINS[] = "BattleBrains";
    static constexpr char GAME_NAME_CONNECT_4[] = "Connect4";
    static constexpr char GAME_NAME_DOTS_AND_BOXES[] = "DotsAndBoxes";
    static constexpr char GAME_NAME_MENSCH[] = "Mensch";
    static constexpr char GAME_NAME_QUIZWARS[] = "QuizWars";
    static constexpr char GAME_NAME_TAP_FAST[] = "TapFast";
    static constexpr char GAME_NAME_WORD_EATER[] = "WordEater";

    // The relation between two players as one of them sees it.
    static constexpr int FRIENDSHIP_STATE_STRANGER = 0;
    static constexpr int FRIENDSHIP_STATE_WAITING = 1;
    static constexpr int FRIENDSHIP_STATE_PENDING = 2;
    static constexpr int FRIENDSHIP_STATE_FRIENDSHIP = 3;
    static constexpr int FRIENDSHIP_STATE_I_BLOCKED = 4;
    static constexpr int FRIENDSHIP_STATE_U_ARE_BLOCKED = 5;

    static constexpr int ONLINE_STATUS_OFFLINE = 0;
    static constexpr int ONLINE_STATUS_ONLINE = 1;
    static constexpr int ONLINE_STATUS_AWAY = 2;
    static constexpr int ONLINE_STATUS_BUSY = 3;

    // Moderation rights held in an account's permission list.
    static constexpr char PERMISSION_ADMIN[] = "ADMIN";
    static constexpr char PERMISSION_MODERATOR[] = "MODERATOR";
};

} // namespace lumeno

/*
 * Gathers the protocol's numbers as compile-time integers in one struct, usable without creating
 * an object. They fall into families whose values overlap: 103 is both the C4 playing state and
 * GAME_REQUEST_GB_PELLIAN, and 200 is both a response code and a game request. A number therefore
 * has a meaning only together with the kind of field it came from. Both ends of the connection
 * must agree on the values, so changing one here alone breaks the exchange.
 */
#pragma once
// The shared code tables of the wire protocol: response codes, lobby states, request codes,
// lobby-wide and per-game game requests, profile data-part selectors and input types.

namespace lumeno {

struct Codes
{
    // Response codes
    static constexpr int RESPONSE_OK = 100;
    // The plain failure is the plain success negated, but the pairing goes no further: 200 and
    // -200 are unrelated results.
    static constexpr int RESPONSE_NOK = -100;
    // Another OK code, so a test for equality with RESPONSE_OK alone misses 200 and 201.
    static constexpr int RESPONSE_OK_SYNC_INFO = 200;
    static constexpr int RESPONSE_OK_CHANGE_UUID = 201;
    static constexpr int RESPONSE_NOK_SERVER_IS_DOWN = -200;
    static constexpr int RESPONSE_NOK_INVALID_APPLICATION_ID = -201;
    // Below -32768, so a response code does not fit a signed 16-bit integer.
    static constexpr int RESPONSE_CREDENTIAL_EXPIRED = -100002;
    // Positive like the OK codes without being named as one, so the sign of a response is no
    // sufficient test for success.
    static constexpr int RESPONSE_LOW_POINTS = 1000;

    // Special values
    static constexpr int NO_PLAYER = -1;
    // The winner's seat of a match that ended level (request 2001); the client keeps NO_PLAYER
    // for "no result pending".
    static constexpr int WINNER_DRAW = -2;
    // Shares -1 with NO_PLAYER; only the place where the value is used tells them apart.
    static constexpr int NOT_FOUND = -1;

    // Lobby states pushed on the pipeline
    static constexpr int LOBBY_STATE_GB_MATCH_MAKING = 1;
    static constexpr int LOBBY_STATE_GB_LOADING = 2;
    // The playing states step by 100 per game and end in 3: 3 for DB, 103 for C4, 203 for TF, up
    // to 703 for WE. A check for "a match is being played" has to cover them all, not just this
    // one.
    static constexpr int LOBBY_STATE_DB_PLAYING = 3;
    // Smaller than 103 although it names a later stage than playing, so states must be compared
    // for equality, not by order.
    static constexpr int LOBBY_STATE_GB_SHOW_WINNER = 4;
    static constexpr int LOBBY_STATE_GB_FINISHED = 5;
    static constexpr int LOBBY_STATE_C4_PLAYING = 103;
    static constexpr int LOBBY_STATE_TF_PLAYING = 203;
    static constexpr int LOBBY_STATE_MCH_PLAYING = 303;
    static constexpr int LOBBY_STATE_HR_PLAYING = 403;
    static constexpr int LOBBY_STATE_QW_PLAYING = 503;
    static constexpr int LOBBY_STATE_FF_PLAYING = 603;
    static constexpr int LOBBY_STATE_WE_PLAYING = 703;

    // Lobby-wide game requests
    static constexpr int GAME_REQUEST_GB_SEND_MESSAGE = 100;
    // The lobby-wide numbers run from 100 to 112, while the per-game ones below stay within 1 to
    // 6. The two can thus be told apart by value, and a new per-game request has to stay under 100
    // to keep it so.
    static constexpr int GAME_REQUEST_GB_GAME_READY_MESSAGE = 101;
    static constexpr int GAME_REQUEST_GB_ACKNOWLEDGE = 102;
    static constexpr int GAME_REQUEST_GB_PELLIAN = 103;
    static constexpr int GAME_REQUEST_GB_LOBBY_READY_MESSAGE = 104;
    static constexpr int GAME_REQUEST_GB_ADD_PLAYER = 105;
    static constexpr int GAME_REQUEST_GB_REMOVE_PLAYER = 106;
    static constexpr int GAME_REQUEST_GB_HIGHLIGHT_PLAYER = 107;
    static constexpr int GAME_REQUEST_GB_SET_TIMER = 108;
    static constexpr int GAME_REQUEST_GB_CANCEL_TIMER = 109;
    static constexpr int GAME_REQUEST_GB_SEND_INGAME_MESSAGE = 110;
    // Not interchangeable with the per-game turn changes, which are 5 in Dots and Boxes, 3 in
    // Connect Four and 2 in Mensch.
    static constexpr int GAME_REQUEST_GB_CHANGE_TURN = 111;
    // Server to client, to a pipeline that came back to its match: what the seat was sent
    // before has all been sent again; what follows is live.
    static constexpr int GAME_REQUEST_GB_CAUGHT_UP = 112;
    static constexpr int GAME_REQUEST_CR_SET_LAST_MESSAGES = 200;

    // Game requests of Dots and Boxes
    static constexpr int GAME_REQUEST_DB_FILL_LINE = 1;
    // Per-game numbers start again at 1 in each group: 2 fills blocks here, shows the winner in
    // Connect Four and changes the turn in Mensch. The game must be known before the number is
    // read.
    static constexpr int GAME_REQUEST_DB_FILL_BLOCKS = 2;
    static constexpr int GAME_REQUEST_DB_EXPLODE_BLOCKS = 3;
    // This group has no 4, so its numbers are not a dense index.
    static constexpr int GAME_REQUEST_DB_CHANGE_TURN = 5;

    // Game requests of Connect Four
    static constexpr int GAME_REQUEST_C4_FILL_COLUMN = 1;
    static constexpr int GAME_REQUEST_C4_SHOW_WINNER = 2;
    static constexpr int GAME_REQUEST_C4_CHANGE_TURN = 3;

    // Game requests of Mensch
    static constexpr int GAME_REQUEST_MCH_SHOW_WINNER = 1;
    static constexpr int GAME_REQUEST_MCH_CHANGE_TURN = 2;
    static constexpr int GAME_REQUEST_MCH_ROLL_DICE = 3;
    static constexpr int GAME_REQUEST_MCH_MOVE_PAWN = 4;
    static constexpr int GAME_REQUEST_MCH_MOVE_PAWN_FINISHED = 5;

    // Game requests of Tap Fast
    static constexpr int GAME_REQUEST_TF_TAP_NUMBER = 1;
    static constexpr int GAME_REQUEST_TF_UPDATE_PROGRESS = 2;
    static constexpr int GAME_REQUEST_TF_RESET_PROGRESS = 3;
    static constexpr int GAME_REQUEST_TF_HINT_POWERUP = 4;

    // Game requests of Battle Brains
    static constexpr int GAME_REQUEST_BB_TAP_NUMBER = 1;
    static constexpr int GAME_REQUEST_BB_UPDATE_PROGRESS = 2;
    // Tap Fast and Battle Brains agree on 1 and 2 but part here: 3 resets the progress there and
    // sets a question in this game.
    static constexpr int GAME_REQUEST_BB_SET_QUESTION = 3;
    static constexpr int GAME_REQUEST_BB_POWERUP_TUBE = 4;
    static constexpr int GAME_REQUEST_BB_POWERUP_REMOVE_TUBE = 5;

    // Game requests of Quiz Wars
    static constexpr int GAME_REQUEST_QW_SET_QUESTION = 1;
    static constexpr int GAME_REQUEST_QW_SYNC_CHOICES = 2;
    static constexpr int GAME_REQUEST_QW_BROADCAST_RESULT = 3;
    static constexpr int GAME_REQUEST_QW_SET_CHOICE = 4;
    static constexpr int GAME_REQUEST_QW_SHOW_OPTIONS = 5;
    static constexpr int GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS = 6;

    // Data-part selectors of a profile read or write
    static constexpr int REQUEST_BASIC_DATA = 1;
    // Despite the prefix these selectors are not request codes; they pick a part of a profile, and
    // 2 is not assigned.
    static constexpr int REQUEST_FILE_BYTES = 3;
    static constexpr int REQUEST_FILE_HASH = 4;

    // Input types of the text-input dialog
    static constexpr int INPUT_TYPE_STANDARD = 0;
    // The standard type is 0, so a zero-initialised input type means standard input.
    static constexpr int INPUT_TYPE_DECIMAL_NUMBER = 1;
    static constexpr int INPUT_TYPE_PASSWORD = 2;
    static constexpr int INPUT_TYPE_ENGLISH = 3;

    // Request codes (the pipeline also carries 2000 and 2001 from the server)
    static constexpr int REQUEST_GET_WHEEL_OF_FORTUNE = 0;
    // Equal to the GET code above, so the two cannot both be case labels of one switch, and a bare
    // 0 does not tell which was meant.
    static constexpr int REQUEST_SPIN_WHEEL_OF_FORTUNE = 0;
    static constexpr int REQUEST_GET_LATEST_UPDATE_INFO = 1000;
    static constexpr int REQUEST_OPEN_PAGE = 1001;
    // A handler that matches replies by code must expect 1014 here. That is also
    // REQUEST_GET_ACTIVE_PLAYERS, so the code alone does not tell which of the two was answered.
    static constexpr int REQUEST_GET_TOTAL_ACTIVE_PLAYERS = 1006; // the servers answer it as 1014
    static constexpr int REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER = 1007;
    static constexpr int REQUEST_AUTHENTICATE_USER = 1008;
    static constexpr int REQUEST_AUTHENTICATE_SESSION = 1009;
    static constexpr int REQUEST_REGISTER_USER = 1010;
    static constexpr int REQUEST_GET_WEEKLY_TOP_PLAYERS_2 = 1012;
    static constexpr int REQUEST_GET_DAILY_TOP_PLAYERS_2 = 1013;
    static constexpr int REQUEST_GET_ACTIVE_PLAYERS = 1014;
    static constexpr int REQUEST_SET_PASSWORD = 1015;
    static constexpr int REQUEST_PREPARE_CONNECT_4_PLAYER = 1016;
    static constexpr int REQUEST_PREPARE_TAP_FAST_PLAYER = 1017;
    static constexpr int REQUEST_GET_PLAYER_PROFILE = 1018;
    static constexpr int REQUEST_UPDATE_MY_PROFILE = 1019;
    static constexpr int REQUEST_SET_PHONE_NUMBER = 1020;
    static constexpr int REQUEST_SET_EMAIL = 1021;
    static constexpr int REQUEST_PREPARE_CHAT_ROOM_PLAYER = 1022;
    static constexpr int REQUEST_SET_NAME = 1024;
    static constexpr int REQUEST_SET_BIO = 1025;
    static constexpr int REQUEST_REMOVE_PLAYER = 1026;
    static constexpr int REQUEST_PREPARE_BB_PLAYER = 1030;
    static constexpr int REQUEST_WARN_PLAYER = 1033;
    static constexpr int REQUEST_MUTE_PLAYER = 1034;
    static constexpr int REQUEST_GET_CHATROOM_CUSTOMIZATIONS = 1036;
    static constexpr int REQUEST_GET_ASSETS_DATA = 1041;
    static constexpr int REQUEST_DOWNLOAD_ASSET = 1042;
    static constexpr int REQUEST_GET_GAME_STATISTICS = 1043;
    static constexpr int REQUEST_PREPARE_QW_PLAYER = 1044;
    static constexpr int REQUEST_PREPARE_FF_PLAYER = 1045;
    static constexpr int REQUEST_SYNCHRONIZE_USER_INFO = 1053;
    static constexpr int REQUEST_GET_GAME_ENTRY_FEE = 1054;
    static constexpr int REQUEST_GET_VIDEO_AD_AVAILABILITY = 1056;
    static constexpr int REQUEST_ADD_VIDEO_AD = 1057;
    static constexpr int REQUEST_GET_COIN_CHARGE_SETTINGS = 1061;
    static constexpr int REQUEST_GET_ENTRANCE_PERMISSION = 1062;
    static constexpr int REQUEST_REGISTER_GUEST_USER = 1063;
    static constexpr int REQUEST_COMPLETE_ACCOUNT_INFO = 1064;
    static constexpr int REQUEST_PREPARE_MENSCH2_PLAYER = 1065;
    static constexpr int REQUEST_AUTHENTICATE_BOT_TAP_FAST = 1108;
    static constexpr int REQUEST_PURCHASE_WITH_COINS = 1116;
    static constexpr int REQUEST_SYNC_GAME_SETTINGS = 2000;
    // The winner may be WINNER_DRAW (-2) instead of a seat, so test for it before using the value
    // as an index.
    static constexpr int REQUEST_SYNC_GAME_WINNER = 2001;
    static constexpr int REQUEST_GET_INTERNAL_VIDEO_AD = 2003;
    static constexpr int REQUEST_GET_MY_LOTTERIES = 20000;
    static constexpr int REQUEST_GET_LOTTERY_PRIZES = 20001;
    static constexpr int REQUEST_GET_ACTIVE_LOTTERY = 20002;
    static constexpr int REQUEST_GET_MY_PURCHASED_TICKETS = 20003;
    static constexpr int REQUEST_PURCHASE_TICKET = 20004;
    static constexpr int REQUEST_GET_MY_PRIZE_INFO = 20005;
    static constexpr int REQUEST_SET_MY_PRIZE_PAYLOAD = 20006;
    static constexpr int REQUEST_PURCHASE_LEAGUE_TICKET = 30002;
    static constexpr int REQUEST_GET_LEAGUE_PRIZES = 30003;
    static constexpr int REQUEST_PLAY_IN_LEAGUE = 30004;
    // From here on the codes exceed 32767; in a signed 16-bit field 40000 would turn into -25536.
    static constexpr int REQUEST_GET_STORE_PRODUCTS = 40000;
    static constexpr int REQUEST_GET_FRIENDS_LIST = 50000;
    static constexpr int REQUEST_ADD_FRIEND = 50001;
    static constexpr int REQUEST_ACCEPT_FRIEND = 50002;
    static constexpr int REQUEST_REMOVE_FRIEND = 50003;
    static constexpr int REQUEST_BLOCK_FRIEND = 50004;
    static constexpr int REQUEST_UNBLOCK_FRIEND = 50005;
    // Accepting is 50002 and rejecting 50006, with other actions between them, so no numeric range
    // covers just these two answers.
    static constexpr int REQUEST_REJECT_FRIEND = 50006;
};

} // namespace lumeno

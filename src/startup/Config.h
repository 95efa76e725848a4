#pragma once
// Constants of the build: where the server is, which market the build is for, file and
// directory names, game keys, page names and the small enumerations several features share.
// Host names, ports and links are deployment settings (lumeno.ini or the command line) that
// start with the values below.

#include <QString>
#include <QStringList>

namespace lumeno {

class Config
{
public:
    // Deployment settings.
    static inline QString SERVER_ADDRESS = QStringLiteral("127.0.0.1");
    static inline int SERVER_PORT = 2345;
    static inline QString SERVER_LINK = QStringLiteral("http://127.0.0.1:8080/v1/");
    static inline QString GEO_IP_LINK = QStringLiteral("http://127.0.0.1:8080/geoip");
    static inline QString EULA_LINK = QStringLiteral("http://127.0.0.1:8080/eula/");
    static inline QString APP_STORE_PAGE = QStringLiteral("https://apps.lumeno.example/app/");
    static inline QString WEBSITE_INTENT_URI = QStringLiteral("https://lumeno.example/");
    static inline QString INSTAGRAM_INTENT_URI = QStringLiteral("https://instagram.com/lumeno.games");
    static inline QString TELEGRAM_INTENT_URI = QStringLiteral("https://t.me/lumeno_games");
    static inline QString TELEGRAM_SUPPORT_INTENT_URI = QStringLiteral("https://t.me/lumeno_support");
    static inline QString EMAIL_INTENT_URI = QStringLiteral("mailto:support@lumeno.example");

    static inline const QString USER_DATA_FILE_NAME = QStringLiteral("Credentials.TR");
    static constexpr int RESPONSE_OK = 100;
    static constexpr int RESPONSE_NOK = -100;
    static inline const QString DIRECTORY_PROFILE_AVATARS = QStringLiteral("Profiles/Avatars/");
    static inline const QString DIRECTORY_MY_PROFILE = QStringLiteral("MyProfile");
    static inline const QString PROFILE_NAME_AND_EXTENSION = QStringLiteral("Avatar.jpg");
    static constexpr int REFRESH_RATE_HIGH = 33;
    static constexpr int REFRESH_RATE_MEDIUM = 500;
    static constexpr int REFRESH_RATE_LOW = 1000;
    static inline const QString PRODUCT_CATEGORY_VIDEO_AD = QStringLiteral("video_ad");
    static inline const QString PERMISSION_ADMIN = QStringLiteral("ADMIN");
    static inline const QString PERMISSION_MODERATOR = QStringLiteral("MODERATOR");

    static constexpr int REQUEST_GET_TOTAL_ACTIVE_PLAYERS = 1006;
    static constexpr int REQUEST_GET_WEEKLY_TOP_PLAYERS = 1012;
    static constexpr int REQUEST_GET_DAILY_TOP_PLAYERS = 1013;

    // Game keys, as the server names the games.
    static inline const QString GAME_NAME_BATTLE_BRAINS = QStringLiteral("BattleBrains");
    static inline const QString GAME_NAME_CONNECT_4 = QStringLiteral("Connect4");
    static inline const QString GAME_NAME_DOTS_AND_BOXES = QStringLiteral("DotsAndBoxes");
    static inline const QString GAME_NAME_MENSCH = QStringLiteral("Mensch");
    static inline const QString GAME_NAME_QUIZWARS = QStringLiteral("QuizWars");
    static inline const QString GAME_NAME_TAP_FAST = QStringLiteral("TapFast");
    static inline const QString GAME_NAME_WORD_EATER = QStringLiteral("WordEater");

    // Page names.
    static inline const QString PAGE_MAIN_MENU = QStringLiteral("main_menu");
    static inline const QString PAGE_ABOUT_US = QStringLiteral("AboutUs");
    static inline const QString PAGE_MATCHMAKING = QStringLiteral("matchmaking");
    static inline const QString PAGE_PLAYGROUND_DOTS_AND_BOXES = QStringLiteral("playground_dots_and_boxes");
    static inline const QString PAGE_PLAYGROUND_CONNECT_4 = QStringLiteral("connect_four");
    static inline const QString PAGE_PLAYGROUND_TAP_FAST = QStringLiteral("playground_tap_fast");
    static inline const QString PAGE_PLAYGROUND_MENSCH = QStringLiteral("playground_mensch");
    static inline const QString PAGE_PLAYGROUND_BATTLE_BRAINS = QStringLiteral("playground_battle_brains");
    static inline const QString PAGE_PLAYGROUND_WORD_EATER = QStringLiteral("playground_word_eater");
    static inline const QString PAGE_PLAYGROUND_QUIZ_WARS = QStringLiteral("playground_quiz_wars");
    static inline const QString PAGE_SHOW_WINNER = QStringLiteral("winners");
    static inline const QString PAGE_LEADER_BOARD = QStringLiteral("leaderboard");
    static inline const QString PAGE_SETTINGS = QStringLiteral("settings");
    static inline const QString PAGE_PROFILE = QStringLiteral("profile");
    static inline const QString PAGE_FRIENDS = QStringLiteral("friends");
    static inline const QString PAGE_LOTTERIES = QStringLiteral("lotteries");
    static inline const QString PAGE_STORE = QStringLiteral("store");
    static inline const QString PAGE_SPLASH_SCREEN = QStringLiteral("splash_screen");

    // Pages during which a lost pipeline sends the player back to the main menu, in order.
    static inline const QStringList GAME_FRAGMENTS = {
        PAGE_MATCHMAKING,
        PAGE_PLAYGROUND_DOTS_AND_BOXES,
        PAGE_PLAYGROUND_CONNECT_4,
        PAGE_PLAYGROUND_TAP_FAST,
        PAGE_PLAYGROUND_MENSCH,
        PAGE_PLAYGROUND_BATTLE_BRAINS,
        PAGE_PLAYGROUND_QUIZ_WARS,
        PAGE_PLAYGROUND_WORD_EATER,
        PAGE_SHOW_WINNER,
    };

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

    static inline const QString TAG_FRIENDSHIP_NEW_FRIEND_REQUEST = QStringLiteral("friendship_new_friendship_request");
    static inline const QString TAG_FRIENDSHIP_FRIEND_BECAME_ONLINE = QStringLiteral("friendship_friend_became_online");
    static inline const QString TAG_FRIENDSHIP_ACCEPTED_YOUR_FRIENDSHIP = QStringLiteral("friendship_accepted_your_friendship");

    // Market configuration of this build: SetBuildConfiguration("GooglePlay", 10).
    static inline int APP_VERSION = 10;
    static inline QString MARKET_NAME = QStringLiteral("GooglePlay");
    static inline QString DEFAULT_LANGUAGE_CODE = QStringLiteral("EN");
    static inline QString MARKET_INTENT_URI_PAGE = QStringLiteral("market://details?id=");
    static inline QString APPLICATION_ID = QStringLiteral("com.lumeno.game");

    // Sets the market fields; raises std::invalid_argument("Undefined build config") for a
    // market this build does not know (names compare exactly, case included).
    static void SetBuildConfiguration(const QString &config, int appVersion);
    // Makes sure the build configuration exists (it is set when the program loads).
    static void Prepare();

    // A directory under the application's persistent data directory, made fresh on each use.
    class Directory
    {
    public:
        explicit Directory(QString relative) : m_relative(std::move(relative)) {}
        QString Path() const;

    private:
        QString m_relative;
    };

    struct Directories
    {
        static Directory ASSETS() { return Directory(QStringLiteral("/Assets/")); }
        static Directory AVATARS() { return Directory(QStringLiteral("/Avatars/")); }
    };
};

} // namespace lumeno

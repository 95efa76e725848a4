#pragma once
// Constants of the build: where the server is, which market the build is for, file and
// directory names, game keys, page names and the small enumerations several features share.
// Host names, ports and links are deployment settings (lumeno.ini or the command line) that
// start with the values below.

#include "protocol/GameCatalogue.h"
#include "protocol/WireNames.h"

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
    static inline const QString PERMISSION_ADMIN = QString::fromLatin1(WireNames::PERMISSION_ADMIN);
    static inline const QString PERMISSION_MODERATOR = QString::fromLatin1(WireNames::PERMISSION_MODERATOR);

    static constexpr int REQUEST_GET_TOTAL_ACTIVE_PLAYERS = 1006;
    static constexpr int REQUEST_GET_WEEKLY_TOP_PLAYERS = 1012;
    static constexpr int REQUEST_GET_DAILY_TOP_PLAYERS = 1013;

    // Game keys, as the server names the games (the wire's own names, WireNames).
    static inline const QString GAME_NAME_BATTLE_BRAINS
        = QString::fromLatin1(WireNames::GAME_NAME_BATTLE_BRAINS);
    static inline const QString GAME_NAME_CONNECT_4 = QString::fromLatin1(WireNames::GAME_NAME_CONNECT_4);
    static inline const QString GAME_NAME_DOTS_AND_BOXES
        = QString::fromLatin1(WireNames::GAME_NAME_DOTS_AND_BOXES);
    static inline const QString GAME_NAME_MENSCH = QString::fromLatin1(WireNames::GAME_NAME_MENSCH);
    static inline const QString GAME_NAME_QUIZWARS = QString::fromLatin1(WireNames::GAME_NAME_QUIZWARS);
    static inline const QString GAME_NAME_TAP_FAST = QString::fromLatin1(WireNames::GAME_NAME_TAP_FAST);
    static inline const QString GAME_NAME_WORD_EATER = QString::fromLatin1(WireNames::GAME_NAME_WORD_EATER);

    // Page names.
    static inline const QString PAGE_MAIN_MENU = QStringLiteral("main_menu");
    static inline const QString PAGE_ABOUT_US = QStringLiteral("AboutUs");
    static inline const QString PAGE_MATCHMAKING = QStringLiteral("matchmaking");
    static inline const QString PAGE_PLAYGROUND_DOTS_AND_BOXES
        = GameCatalogue::pageOf(WireNames::GAME_NAME_DOTS_AND_BOXES);
    static inline const QString PAGE_PLAYGROUND_CONNECT_4
        = GameCatalogue::pageOf(WireNames::GAME_NAME_CONNECT_4);
    static inline const QString PAGE_PLAYGROUND_TAP_FAST
        = GameCatalogue::pageOf(WireNames::GAME_NAME_TAP_FAST);
    static inline const QString PAGE_PLAYGROUND_MENSCH = GameCatalogue::pageOf(WireNames::GAME_NAME_MENSCH);
    static inline const QString PAGE_PLAYGROUND_BATTLE_BRAINS
        = GameCatalogue::pageOf(WireNames::GAME_NAME_BATTLE_BRAINS);
    static inline const QString PAGE_PLAYGROUND_WORD_EATER
        = GameCatalogue::pageOf(WireNames::GAME_NAME_WORD_EATER);
    static inline const QString PAGE_PLAYGROUND_QUIZ_WARS
        = GameCatalogue::pageOf(WireNames::GAME_NAME_QUIZWARS);
    static inline const QString PAGE_SHOW_WINNER = QStringLiteral("winners");
    static inline const QString PAGE_LEADER_BOARD = QStringLiteral("leaderboard");
    static inline const QString PAGE_SETTINGS = QStringLiteral("settings");
    static inline const QString PAGE_PROFILE = QStringLiteral("profile");
    static inline const QString PAGE_FRIENDS = QStringLiteral("friends");
    static inline const QString PAGE_LOTTERIES = QStringLiteral("lotteries");
    static inline const QString PAGE_STORE = QStringLiteral("store");
    static inline const QString PAGE_SPLASH_SCREEN = QStringLiteral("splash_screen");

    // Pages during which a lost pipeline sends the player back to the main menu, in order: the
    // lobby, every game's page by its playing state, the results page.
    static inline const QStringList GAME_FRAGMENTS = QStringList { PAGE_MATCHMAKING }
        + GameCatalogue::playgroundPages() + QStringList { PAGE_SHOW_WINNER };

    static constexpr int FRIENDSHIP_STATE_STRANGER = WireNames::FRIENDSHIP_STATE_STRANGER;
    static constexpr int FRIENDSHIP_STATE_WAITING = WireNames::FRIENDSHIP_STATE_WAITING;
    static constexpr int FRIENDSHIP_STATE_PENDING = WireNames::FRIENDSHIP_STATE_PENDING;
    static constexpr int FRIENDSHIP_STATE_FRIENDSHIP = WireNames::FRIENDSHIP_STATE_FRIENDSHIP;
    static constexpr int FRIENDSHIP_STATE_I_BLOCKED = WireNames::FRIENDSHIP_STATE_I_BLOCKED;
    static constexpr int FRIENDSHIP_STATE_U_ARE_BLOCKED = WireNames::FRIENDSHIP_STATE_U_ARE_BLOCKED;

    static constexpr int ONLINE_STATUS_OFFLINE = WireNames::ONLINE_STATUS_OFFLINE;
    static constexpr int ONLINE_STATUS_ONLINE = WireNames::ONLINE_STATUS_ONLINE;
    static constexpr int ONLINE_STATUS_AWAY = WireNames::ONLINE_STATUS_AWAY;
    static constexpr int ONLINE_STATUS_BUSY = WireNames::ONLINE_STATUS_BUSY;

    static inline const QString TAG_FRIENDSHIP_NEW_FRIEND_REQUEST
        = QStringLiteral("friendship_new_friendship_request");
    static inline const QString TAG_FRIENDSHIP_FRIEND_BECAME_ONLINE
        = QStringLiteral("friendship_friend_became_online");
    static inline const QString TAG_FRIENDSHIP_ACCEPTED_YOUR_FRIENDSHIP
        = QStringLiteral("friendship_accepted_your_friendship");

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
        explicit Directory(QString relative)
            : m_relative(std::move(relative))
        {
        }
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

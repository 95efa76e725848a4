#pragma once
// Everything the game server can be told: where it listens, where it keeps its data, the
// economy's numbers, the texts an operator writes for players and every timeout. The values
// here are the built-in defaults (the same as docs/lumeno-server.example.toml); the settings
// file (settings/SettingsFile.h) and the command line change them. Tests shorten the timeouts.
// A key of the settings file for a new value is one row in settings/SettingsKeys.cpp.

#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QList>
#include <QSet>

#include <functional>
#include <memory>

namespace lumeno::server {

class Avatars;
class GameEngine;
class Store;
using EngineFactory = std::function<std::unique_ptr<GameEngine>()>;

// A text an operator writes for players, in English and Persian; a language without its own
// text shows the English one.
struct LocalizedText
{
    QString en;
    QString fa;

    LocalizedText() = default;
    LocalizedText(const QString &both) // NOLINT: a plain text is the same in both languages
        : en(both)
        , fa(both)
    {
    }
    LocalizedText(const QString &english, const QString &persian)
        : en(english)
        , fa(persian)
    {
    }
    QString in(QStringView language) const
    {
        return language.startsWith(u"fa", Qt::CaseInsensitive) && !fa.isEmpty() ? fa : en;
    }
    bool isEmpty() const { return en.isEmpty() && fa.isEmpty(); }
    bool operator==(const LocalizedText &) const = default;
    // One text column holds both languages: a JSON object {"en":…,"fa":…}, or a plain text
    // that reads the same in both (rows written before texts had two languages).
    QString stored() const;
    static LocalizedText fromStored(const QString &column);
};

// One row of the store's catalogue.
struct ProductOffer
{
    QString sku;
    LocalizedText name;
    QString category; // "video_ad", "ticket", "subscription" or "product"
    int tier = 1;
    // Cups of a cup pack, coins of a coin pack, the coin price of the premium pass; a video
    // row shows the rewarded-video reward.
    int coins = 0;
    double price = 0; // coins for a cup pack, money for a coin pack
    bool operator==(const ProductOffer &) const = default;
};

struct PrizeOffer
{
    LocalizedText name;
    LocalizedText description;
    bool operator==(const PrizeOffer &) const = default;
};

struct ServerOptions
{
    // Network. Port 0 takes an ephemeral port.
    QHostAddress listen = QHostAddress::LocalHost;
    quint16 port = 2345;
    quint16 httpPort = 8080;
    // I/O threads: each accepts on the game and HTTP ports itself and keeps the pipelines it
    // admitted (0: one per core).
    int ioThreads = 0;
    // Connections held at once (0: the open-file limit less a reserve) and per remote address
    // (0: no cap of its own).
    int maxConnections = 0;
    int maxConnectionsPerAddress = 4096;
    // The load balancers in front (addresses or networks, "10.0.0.5", "10.0.1.0/24"): a
    // connection from one of them begins with a proxy header (ProxyHeader.h) naming the player's
    // address, which the limit per address and the sign-in throttle then count; a connection
    // from anywhere else that begins with one is refused. Empty: no header is read.
    QStringList trustedProxies;
    // Memory for unfinished incoming frames across every connection; a connection whose frame
    // would pass it is closed.
    qint64 maxPendingInputBytes = 256LL << 20;
    // The operator's listener (console and metrics): loopback unless the operator says
    // otherwise (-1: none, 0: any free port). The console signs in with the password whose
    // Argon2id hash is given (empty: the console is closed, the metrics stay).
    QHostAddress operatorListen = QHostAddress::LocalHost;
    int operatorPort = 9464;
    QString operatorPasswordHash;

    // Store: a file name (SQLite) or a PostgreSQL connection string
    // ("postgresql://user:password@host:port/dbname").
    QString db = QStringLiteral("lumeno-server.db");

    // This server process's name in the store's records of entry fees. A process settles, at
    // start, the fees its previous run with the same name left unsettled; every node of a
    // cluster that shares one database needs a name of its own that stays the same across
    // its restarts.
    QString nodeId = QStringLiteral("local");

    // Accounts and sessions. Rights go to account ids; a gamer tag in `admins` or
    // `moderators` is bound to the id of the account that holds it when the settings are read
    // (a tag nobody holds then gives nothing, so it cannot be claimed later).
    QStringList admins;
    QStringList moderators;
    QSet<int> adminIds;
    QSet<int> moderatorIds;
    bool fastPasswordHashing = false; // minimum Argon2id limits; for tests only
    // Follow every frame the hub sends a pipeline with a trace frame (PushTrace.h), for the load
    // generator; never for players.
    bool tracePushes = false;
    // Password hashing runs on threads of its own, never on an I/O thread; sign-ins beyond
    // the queue are answered at once with a failure.
    int hashingThreads = 2;
    int maxQueuedHashes = 64;
    // The first delay of the sign-in throttle after a few failures; its other delays scale
    // with it (0: no throttle).
    qint64 signInDelayMs = 1000;
    qint64 credentialLifetimeMs = 30LL * 24 * 3600 * 1000;

    // Start-up answers.
    QString country = QStringLiteral("IR");
    QStringList admittedApplicationIds = { QStringLiteral("com.lumeno.game") };
    LocalizedText maintenanceMessage; // non-empty: the entrance answers -200 with it
    int updateVersion = 10;
    LocalizedText updateChanges;
    bool updateForced = false;

    // Economy.
    int startCoins = 100;
    int startCups = 5;
    int cupCap = 5;
    int cupRechargeMinutes = 10;
    qint64 cupRechargeIntervalMs = 0; // 0: cupRechargeMinutes
    int winnerCoins = 20;
    int winnerScore = 10;
    int loserScore = 2;
    int winnerLotteryTickets = 1;
    int adReward = 10;
    int adDailyCap = 10;
    QString adVideoLink = QStringLiteral("/media/store-ad.webm"); // empty: no in-house video
    // Cups a match costs, by game key (a game not listed costs nothing).
    QMap<QString, int> entryFees = defaultEntryFees();
    // The games' own numbers. A lobby's engine takes those of the settings in force when the
    // lobby opens (GameEngine::configure): the match settings advertise them and the match
    // charges them to its end, whatever a reload changes meanwhile. Prices are in coins.
    int tapFastHintPrice = 10;
    int dotsAndBoxesBombPrice = 10;
    int dotsAndBoxesBombsPerPlayer = 2; // per match: a bomb takes a box, so a bound lets a match end
    int battleBrainsTubePrice = 10;
    int quizWarsRemovePrice = 10;
    // How long the last move stays on screen before the result, by game key, in milliseconds
    // (a game not listed keeps its engine's own pause, GameEngine::lastMovePauseMs).
    QMap<QString, int> decidingMovePauseMs = defaultDecidingMovePauses();
    QList<ProductOffer> products = defaultProducts();
    // Avatar pictures: a folder of N.png files; empty: the pictures the server ships.
    QString avatarsDirectory;
    std::shared_ptr<const Avatars> avatars; // loaded from avatarsDirectory when the settings are read

    // Leaderboards: the day and the week begin at midnight in this time zone (an IANA name), the
    // week on this day (Qt::DayOfWeek: 1 Monday … 7 Sunday).
    QString boardTimeZone = QStringLiteral("UTC");
    int boardWeekStart = 6;

    // Lotteries: one runs at a time; the next starts when one is drawn.
    int lotteryTicketPrice = 50;
    qint64 lotteryDurationMs = 7LL * 24 * 3600 * 1000;
    // The draw timer is armed for the lottery's finish; it waits at most this long before it
    // reads the finish from the store again (another node or an operator may have changed it).
    int lotteryCheckMs = 60000;
    LocalizedText lotteryTitle
        = { QStringLiteral("Lumeno lottery"), QStringLiteral("قرعه‌کشی لومنو") };
    QList<PrizeOffer> lotteryPrizes = defaultPrizes();
    qint64 premiumDurationMs = 30LL * 24 * 3600 * 1000;
    qint64 muteDurationMs = 3600 * 1000;

    // Lobbies and pipelines (milliseconds).
    int botWaitMs = 8000;
    // After the bot wait, bots take the empty seats one at a time, the first at once and each
    // next one a short, varied pause later (min + random(spread)), so the players see who joins;
    // a full lobby stays on screen a moment before the match begins.
    int botArrivalMs = 450;
    int botArrivalSpreadMs = 700;
    int fullLobbyMs = 1200;
    int lobbyReadyWaitMs = 3000; // a seat that never says its lobby page is open gets the settings anyway
    int gameReadyTimeoutMs = 10000;
    int pageLoadMs = 1500; // the wait for a page that sends no game-ready message
    int resultShowMs = 8000; // long enough to read the result and watch the awards count up
    // The share of each game's pause after the deciding move (GameEngine::lastMovePauseMs) that
    // is kept; tests that play many matches shorten it.
    int lastMovePausePercent = 100;
    int botMoveDelayMs = 800;
    // The strength dial of every bot, from 0 (a beginner) to 1 (a strong player); negative: set
    // per match from the ratings of the people at the table.
    double botStrength = -1.0;
    // Matchmaking by rating: a newcomer joins a gathering lobby whose people are rated within
    // this many points of them; the window widens while the lobby waits, to the widest at the
    // bot wait, after which the bots fill the lobby as before.
    int ratingWindow = 100;
    int ratingWindowWidest = 800;
    int keepAliveMs = 5000;
    int pipelineIdleMs = 35000;
    int requestTimeoutMs = 15000;
    int httpTimeoutMs = 10000;
    qint64 maxQueuedBytes = 1 << 20; // a pipeline whose unsent bytes pass this is dropped
    int socketSendBufferBytes = 0; // kernel send buffer per socket (0: the system's choice)
    int chatHistory = 30; // chat-room lines a newcomer is sent
    // What one player may say, in the chat room and in matches together: this many lines per
    // interval (0: no limit); lines beyond it are neither stored nor relayed.
    int chatLines = 5;
    int chatIntervalMs = 10000;
    // Chat-room lines the store keeps (0: every one).
    int chatKeptLines = 1000;

    // A hub of several nodes behind one address (nodeId above names the node in it): the
    // shared Redis ("host:port"). Without a Redis address the server stands alone. The store
    // must then be the hub's one PostgreSQL database.
    QString redis;
    // A node whose lease is this old is taken for dead: its pipelines are dropped by the
    // others and its unfinished matches settled by one of them. Renewed every third of it.
    int nodeLeaseMs = 3000;
    bool clustered() const { return !redis.isEmpty(); }

    // Game engines by game key; games without an engine are not offered.
    QMap<QString, EngineFactory> engines;
    // What a game keeps in the store beside its matches: read once when the server starts,
    // and what changed since written every minute and when the server stops (false: the
    // write failed and the game keeps what it did not write for the next time).
    struct KeptData
    {
        std::function<void(Store &)> load;
        std::function<bool(Store &)> save;
    };
    QList<KeptData> keptData;

    // The settings file read at start and on every reload (empty: none), and what the command
    // line sets, applied over the file each time so that it keeps winning.
    QString settingsFile;
    std::function<void(ServerOptions &)> commandLine;

    static QMap<QString, int> defaultEntryFees();
    static QMap<QString, int> defaultDecidingMovePauses();
    static QList<ProductOffer> defaultProducts();
    static QList<PrizeOffer> defaultPrizes();

    qint64 cupIntervalMs() const
    {
        return cupRechargeIntervalMs > 0 ? cupRechargeIntervalMs : qint64(cupRechargeMinutes) * 60000;
    }
};

} // namespace lumeno::server

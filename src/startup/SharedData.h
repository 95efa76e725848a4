#pragma once
// Process-wide state that pages hand to each other: the device and application description,
// the signed-in user's numbers, the current match, the entry fees and the store's products.
// Main thread only; request envelopes built on workers carry a copy (EnvelopeDefaults).

#include "protocol/GameCatalogue.h"
#include "protocol/WireTypes.h"
#include "protocol/records/GameSettings.h"
#include "protocol/records/Position.h"
#include "protocol/records/Product.h"
#include "protocol/records/Question.h"
#include "startup/MatchState.h"

#include <QString>
#include <QStringList>

#include <array>

namespace lumeno {

class SharedData
{
public:
    static inline QString AppName;
    static inline QString ApplicationId;
    static inline QString Model;
    static inline QString OperatingSystem;
    static inline float SdkVersion = 0.0f;
    static inline QString ApplicationPersistentDataPath;
    static inline QString TemporaryCachePath;
    static inline bool Debug = false;
    static inline QString Country;
    static inline bool CanPlaySound = false;
    static inline bool CanPlayMusic = false;
    static inline QStringList AvailableGames;
    static inline int TicketTimeCharge = 0;
    static inline int LOBBY_REQUEST_ID = 0;

    // The current match, to read: names for the members of MatchState. It alone changes them,
    // through its setters, and announces every change.
    static inline const int &LOBBY_ID = MatchState::instance().lobbyId();
    static inline const int &position = MatchState::instance().position();
    static inline const List<QString> &gamerTags = MatchState::instance().gamerTags();
    static inline const List<QString> &playerNames = MatchState::instance().playerNames();
    static inline const List<int> &ids = MatchState::instance().ids();
    static inline const List<int> &scores = MatchState::instance().scores();
    static inline const QString &lobbyName = MatchState::instance().lobbyName();
    static inline const List<Question> &questions = MatchState::instance().questions();
    static inline const List<Position> &playerPositions = MatchState::instance().playerPositions();
    static inline const List<int> &playerIDs = MatchState::instance().playerIDs();
    static inline const List<int> &playerScores = MatchState::instance().playerScores();
    static inline const int &gameDimension = MatchState::instance().gameDimension();
    static inline const List<int> &numbers = MatchState::instance().numbers();
    static inline const QString &gameRule = MatchState::instance().gameRule();
    static inline const Grid &gameMatrix = MatchState::instance().gameMatrix();
    static inline const Grid &CollectableMatrix = MatchState::instance().collectableMatrix();
    static inline const int &WinnerCoins = MatchState::instance().winnerCoins();
    static inline const int &EntryCoins = MatchState::instance().entryCoins();
    static inline const int &WinnerTickets = MatchState::instance().winnerTickets();
    static inline const int &WinnerScore = MatchState::instance().winnerScore();
    static inline const int &LoserScore = MatchState::instance().loserScore();
    static inline const IntMap &PowerUpPrice = MatchState::instance().powerUpPrice();
    static inline const int &Team = MatchState::instance().team();
    static inline const int &Winner = MatchState::instance().winner();
    static inline const int &GivenCoins = MatchState::instance().givenCoins();
    static inline const int &GivenScore = MatchState::instance().givenScore();

    struct UserData
    {
        static inline int UserId = 0;
        static inline QString GamerTag = QStringLiteral("...");
        static inline QString Uuid;
        static inline QString Language;
        static inline int Coins = 0;
        static inline int Tickets = 0;
        static inline int Score = 0;
        static inline int Level = 0;
        static inline int CurrentLevelScore = 0;
        static inline int NextLevelScore = 0;
        static inline QString LastAssetsCheckTime = QStringLiteral("0");
    };

    // Entry fee in cups of each game; -1 until fetched. One slot per catalogue row, in row
    // order, so a new game's row brings its slot: For(key) finds it.
    struct EntryFee
    {
        static inline std::array<int, GameCatalogue::count()> Slots = [] {
            std::array<int, GameCatalogue::count()> fees {};
            fees.fill(-1);
            return fees;
        }();

        // The slot of a game key, or nullptr for a key the catalogue does not have.
        static int *For(const QString &gameKey);
    };

    struct Store
    {
        static inline QList<Product> Products;
    };

    // Fills the device, application and user fields at start, and makes new envelopes read
    // their construction defaults from here.
    static void SetAppData();

    // Takes over a match description: its arrays move into the shared state (pass the record
    // with std::move to hand them over without a copy).
    static void SetData(GameSettings gameSettings);

    // Clears the match state before a new match.
    static void ResetData();

    // The result of the match (request 2001): the winner's seat, the score and coins given.
    static void SetResult(int winner, int givenScore, int givenCoins);

    // Where the data directory is when no deployment setting names one.
    static inline QString DataDirectoryOverride;

    // Loads the interface texts of a language through the installed LocalizedTexts (start-up
    // runs it with the user's language).
    static void LoadLocalizedTexts(const QString &language);
};

// Loading the interface texts of a language: the shell's localization, installed at start
// (Service<LocalizedTexts>).
class LocalizedTexts
{
public:
    static constexpr const char *kServiceName = "LocalizedTexts";
    virtual ~LocalizedTexts() = default;
    virtual void load(const QString &language) = 0;
};

} // namespace lumeno

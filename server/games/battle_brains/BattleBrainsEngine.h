#pragma once
// Battle Brains in the lobby framework: up to four players race by answering arithmetic
// questions. The match settings carry one list of questions drawn for the match, written for
// each player's language. Every player answers their own stream: the engine judges each answer,
// sends that player the next question with the verdict on the last one (3), and every player
// the lane's new progress (2). The rescue tube (4) is sold for coins taken in one store
// transaction; it shows on the lane until it takes a reset or its time runs out (5). The first
// lane to 100 wins. A player who answers past the end of the list starts it again. Bots answer
// at a pace and with a carelessness of their own.

#include "BattleBrainsBot.h"
#include "BattleBrainsQuestions.h"
#include "BattleBrainsRules.h"
#include "hub/GameEngine.h"

#include <QList>
#include <QVector>

namespace lumeno::server {

struct ServerOptions;

struct BattleBrainsOptions
{
    int questionCount = 120; // a steady player needs about 25 of them
    int step = 5; // percent of the lane per right answer: 20 right answers win
    int tubePrice = 10;
    int tubeMs = 20000; // how long a tube shows when it takes no reset
    // A question shows 120 ms after it reaches the player; an answer that comes sooner was
    // meant for the one before and is not judged.
    int settleMs = 120;
    quint32 seed = 0; // of the questions; 0: fresh ones per match
    BattleBrainsBotStyle bots;
};

class BattleBrainsEngine : public GameEngine
{
public:
    using Options = BattleBrainsOptions;

    static constexpr int kTubeTimer = 10; // + seat
    static inline const QString kTubePriceKey = QStringLiteral("BB_TUBE");
    static inline const QString kTubeShowingText = QStringLiteral("Your rescue tube is already out.");
    static inline const QString kTubeUnpaidText
        = QStringLiteral("You do not have enough coins for the rescue tube.");
    static inline const QString kTubeShowingTextFa = QStringLiteral("حلقه نجاتت همین حالا روی آب است.");
    static inline const QString kTubeUnpaidTextFa = QStringLiteral("برای حلقه نجات سکه کافی نداری.");

    explicit BattleBrainsEngine(Options options = {});

    // Offers the game under its key with an engine per lobby made from `options`.
    static void registerWith(ServerOptions &server, Options options = {});

    const BattleBrainsRules &rules() const { return m_rules; }
    const QList<BattleBrainsQuestions::Problem> &problems() const { return m_problems; }
    // The problem `seat` is answering now.
    const BattleBrainsQuestions::Problem &current(int seat) const;
    const BattleBrainsBot::Pace &pace(int seat) const { return m_bots[seat].pace; }

    int seatCount() const override;
    int playingState() const override;
    // The prices (and bounds) of the settings in force when the lobby opens.
    void configure(const ServerOptions &s) override;
    void fillSettings(GameSettings &settings) override;
    void fillSeatSettings(GameSettings &settings, int seat, const QString &language) override;
    void start(MatchContext &ctx) override;
    void onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body) override;
    void onTimer(MatchContext &ctx, int timerId) override;
    void botMove(MatchContext &ctx, int seat) override;
    void onSeatTakenByBot(MatchContext &ctx, int seat) override;
    // The winner, then the others by how far their lanes got.
    QVector<int> ranks(int winnerSeat) const override;
    // A race: a player quicker than one bot is mostly quicker than all, though less surely
    // than in Tap Fast, since a second mistake sends a lane back to the start.
    double botHandicap() const override { return 0.7; }

private:
    struct BotState
    {
        bool paced = false;
        BattleBrainsBot::Pace pace;
    };

    void answer(MatchContext &ctx, int seat, int number);
    void buyTube(MatchContext &ctx, int seat);
    void grantTube(MatchContext &ctx, int seat);
    void refuseTube(MatchContext &ctx, int seat, bool showing);
    void removeTube(MatchContext &ctx, int seat);
    void ask(MatchContext &ctx, int seat, int verdict);
    void scheduleBot(MatchContext &ctx, int seat, bool first);

    Options m_options;
    BattleBrainsRules m_rules;
    QList<BattleBrainsQuestions::Problem> m_problems;
    QVector<qint64> m_askedAt; // when each seat was sent its current question
    QVector<bool> m_tubePending; // paid for, the store has not answered yet
    QVector<BotState> m_bots;
    bool m_over = false;
};

} // namespace lumeno::server

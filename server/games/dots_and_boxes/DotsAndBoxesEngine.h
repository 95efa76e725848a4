#pragma once
// Dots and Boxes in the lobby framework: two seats, turns announced with 111 and 108, a line
// message for every filled line, a fill-blocks message (request 2) for every group of won
// boxes, another turn for whoever closed a box, a move played for a player whose turn ran out,
// the bomb power-up, the in-game chat relay, and the winner by boxes.
//
// The bomb is paid from the player's coins through the store and each player has a few per
// match: a bomb takes a box from its owner, so without a bound a losing player could keep a
// match from ever ending.

#include "DotsAndBoxesRules.h"
#include "hub/GameEngine.h"

#include <QVector>

#include <memory>

namespace lumeno::server {

struct ServerOptions;

struct DotsAndBoxesOptions
{
    int dimension = 9;
    int turnMs = 20000;
    int bombPrice = 10;
    int bombsPerPlayer = 2;
};

class DotsAndBoxesEngine : public GameEngine
{
public:
    using Options = DotsAndBoxesOptions;

    static constexpr int kTurnTimer = 1;
    static inline const QString kBombPriceKey = QStringLiteral("Bomb");
    // The bombs each player has in one match, beside the price in the match settings.
    static inline const QString kBombsPerPlayerKey = QStringLiteral("BombsPerPlayer");

    explicit DotsAndBoxesEngine(Options options = {});

    // Offers the game under its key with an engine per lobby made from `options`.
    static void registerWith(ServerOptions &server, Options options = {});

    const DotsAndBoxesRules &rules() const { return m_rules; }

    int seatCount() const override;
    int playingState() const override;
    // The prices (and bounds) of the settings in force when the lobby opens.
    void configure(const ServerOptions &s) override;
    void fillSettings(GameSettings &settings) override;
    void start(MatchContext &ctx) override;
    void onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body) override;
    void onTimer(MatchContext &ctx, int timerId) override;
    void botMove(MatchContext &ctx, int seat) override;
    void onSeatTakenByBot(MatchContext &ctx, int seat) override;
    // The bot hands a seat back when the turn is not that seat's.
    int seatOnTurn() const override { return m_over ? -1 : m_rules.currentTurn(); }

    // Sends a chat line to both seats as a game message with `message` and `position`.
    void relayChat(MatchContext &ctx, int seat, const QString &text);

private:
    void beginTurn(MatchContext &ctx);
    bool playLine(MatchContext &ctx, int seat, int row, int column);
    void playBomb(MatchContext &ctx, int seat, int row, int column);
    void explodeNow(MatchContext &ctx, int seat, int row, int column);
    void refuseBomb(MatchContext &ctx, int seat, const QString &why);
    void playForIdle(MatchContext &ctx, int seat);
    void finishIfDone(MatchContext &ctx);

    Options m_options;
    DotsAndBoxesRules m_rules;
    bool m_over = false;
    // While a bomb's payment is with the store the turn waits: no move, no second bomb and no
    // idle move run out of the turn's timer.
    bool m_bombPending = false;
    qint64 m_turnEndsAt = 0;
    QVector<int> m_bombsUsed;
};

} // namespace lumeno::server

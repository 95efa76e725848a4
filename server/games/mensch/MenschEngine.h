#pragma once
// Mensch in the lobby framework: up to four seats taking turns in seat order. Each turn is
// announced with 111 (seat on turn) and 108 (its countdown); the player on turn asks for the
// roll (3), the server rolls and names the movable pawns to everyone (3), the player picks one
// (4), the server sends 109 and its path (4), and the next turn begins once the player on turn
// says the path is drawn (5) or, for bots and players who left, as soon as the path will be
// drawn before any page reads its pawns again. A roll without a movable pawn passes the turn by
// itself. A player whose countdown runs out gets the roll and the bot's move. A six lets a pawn
// out and rolls again, and a player with no pawn on the track has three tries for that six: each
// further roll of the same seat opens with 111 and 108 as a turn does. The first player with
// every pawn on the end squares wins (1).

#include "MenschRules.h"
#include "hub/GameEngine.h"

namespace lumeno::server {

struct ServerOptions;

struct MenschOptions
{
    int turnMs = 15000; // the countdown the page shows drains in 15 one-second steps
    // The page rolls the dice for rollFor / 1000 whole seconds, so a second is the shortest roll
    // it shows rolling: at some 220 rolls a four-player match would spend close to four minutes
    // on the dice alone, and the pauses below are kept as short as a watcher can follow.
    int rollForMs = 1000;
    // The second and third tries for a six of a player with no pawn on the track are thrown at
    // once, as people at a table throw them: the new face shows without the roll and is held as
    // any face without a move. About a third of a match's rolls are such tries.
    int tryRollForMs = 0;
    // A roll without a movable pawn stays on screen this long on its own, and then for the next
    // roll's pause as well: a face seen for about a third of a second.
    int passPauseMs = 250;
    int moveStepMs = 160; // time the page takes to animate one queued pawn move
    int pathMarginMs = 250; // and the margin after a whole path, for the longer moves home
    int finishedGraceMs = 3000; // how long a human's "path drawn" may take beyond that
    // The bot's pause before rolling and before moving: min + random(spread). The roll that
    // opens a turn after a move comes while that path is still drawing, so its pause is short;
    // a move waits a little longer, for the face it answers to be read. A bot rolling again
    // after its own roll pauses as before a move.
    int botRollPauseMs = 40;
    int botRollPauseSpreadMs = 80;
    int botMovePauseMs = 80;
    int botMovePauseSpreadMs = 100;

    // The same options with the pauses that only pace the match for its watchers (the roll, a
    // passed turn, the bot's thinking) at `percent` of their length; the countdown and the time
    // a path takes to draw stay.
    MenschOptions paced(int percent) const;
};

class MenschEngine : public GameEngine
{
public:
    using Options = MenschOptions;

    enum Phase { WaitingForRoll, WaitingForMove, Passing, Animating, Over };
    static constexpr int kTurnTimer = 1;
    static constexpr int kAdvanceTimer = 2;

    explicit MenschEngine(Options options = {});

    // Offers the game under its key. LUMENO_MENSCH_PACE in the environment (a percentage)
    // shortens the pacing pauses of every match, for end-to-end runs against the bots.
    static void registerWith(ServerOptions &server, Options options = {});

    const MenschRules &rules() const { return m_rules; }
    Phase phase() const { return m_phase; }
    int currentTurn() const { return m_turn; }
    int dice() const { return m_dice; }

    int seatCount() const override;
    int playingState() const override;
    void start(MatchContext &ctx) override;
    void onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body) override;
    void onTimer(MatchContext &ctx, int timerId) override;
    void botMove(MatchContext &ctx, int seat) override;
    void onSeatTakenByBot(MatchContext &ctx, int seat) override;
    // The bot hands a seat back when the turn is not that seat's.
    int seatOnTurn() const override { return m_phase == Over ? -1 : m_turn; }
    // The winner, then the others by pawns on their end squares and then by how far their pawns
    // went.
    QVector<int> ranks(int winnerSeat) const override;

private:
    // `again`: the same seat rolls once more, and a miss counts towards its tries.
    void beginTurn(MatchContext &ctx, int seat, bool again = false);
    void roll(MatchContext &ctx);
    bool move(MatchContext &ctx, int level, int position);
    void moveForIdle(MatchContext &ctx);
    void advance(MatchContext &ctx);
    bool automatic(MatchContext &ctx) const;
    int botPause(MatchContext &ctx, int min, int spread);
    void playSoon(MatchContext &ctx, int ms);

    Options m_options;
    MenschRules m_rules;
    Phase m_phase = WaitingForRoll;
    int m_turn = 0;
    int m_dice = 0;
    bool m_idle = false; // the countdown ran out: the server plays this turn
    int m_rolls = 0; // rolls of the seat on turn since its turn began or its last six
    bool m_again = false; // the seat on turn rolls once more after this roll
    QList<MenschRules::Move> m_moves;
};

} // namespace lumeno::server

#pragma once
// Connect Four in the lobby framework: two seats; every turn 111 (whose turn) and 108 (whose
// countdown) to both players and 107 (show the landing hints) to the player on turn; a fill
// message for every disc; a disc played by the bot for a player whose turn ran out; four in a
// row sent as the winning line before the result; a full board finished as a draw.

#include "ConnectFourRules.h"
#include "hub/GameEngine.h"

namespace lumeno::server {

struct ServerOptions;

struct ConnectFourOptions
{
    // The page's countdown empties in about 14 seconds; the turn ends a little after that.
    int turnMs = 15000;
    // A bot's disc comes after a pause drawn from this range, like a person thinking.
    int botPauseMinMs = 600;
    int botPauseMaxMs = 1400;
};

class ConnectFourEngine : public GameEngine
{
public:
    using Options = ConnectFourOptions;

    static constexpr int kTurnTimer = 1;

    explicit ConnectFourEngine(Options options = {});

    // Offers the game under its key with an engine per lobby made from `options`.
    static void registerWith(ServerOptions &server, Options options = {});

    const ConnectFourRules &rules() const { return m_rules; }
    bool over() const { return m_over; }

    int seatCount() const override;
    int playingState() const override;
    void start(MatchContext &ctx) override;
    void onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body) override;
    void onTimer(MatchContext &ctx, int timerId) override;
    void botMove(MatchContext &ctx, int seat) override;
    void onSeatTakenByBot(MatchContext &ctx, int seat) override;
    // The bot hands a seat back when the turn is not that seat's.
    int seatOnTurn() const override { return m_over ? -1 : m_rules.currentTurn(); }

private:
    void beginTurn(MatchContext &ctx);
    bool play(MatchContext &ctx, int seat, int column);
    void playForIdle(MatchContext &ctx, int seat);
    void scheduleBot(MatchContext &ctx, int seat);

    Options m_options;
    ConnectFourRules m_rules;
    bool m_over = false;
};

} // namespace lumeno::server

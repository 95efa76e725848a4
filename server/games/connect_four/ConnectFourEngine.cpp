/*
 * Runs a match as a loop of turns: beginTurn announces the seat on turn and starts its countdown,
 * and a disc that play accepts either ends the match or leads back to beginTurn. Discs from
 * players, bots and run-out turns all pass through play, so m_rules judges them alike and keeps
 * whose turn it is. Once m_over is set, later messages, timeouts and bot moves change nothing.
 */
#include "ConnectFourEngine.h"

#include "ConnectFourBot.h"
#include "ServerOptions.h"
#include "protocol/Codes.h"
#include "protocol/GameCatalogue.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/C4_data.h"

namespace lumeno::server {

namespace {

C4_data game()
{
    C4_data d;
    d.state = Codes::LOBBY_STATE_C4_PLAYING;
    return d;
}

QByteArray encode(const C4_data &d)
{
    return JsonHelper::GetUtf8(d).value_or(QByteArray());
}

const GameInfo &catalogueRow()
{
    return GameCatalogue::kGames[GameCatalogue::indexOf(WireNames::GAME_NAME_CONNECT_4)];
}

} // namespace

ConnectFourEngine::ConnectFourEngine(Options options)
    : m_options(options)
{
}

void ConnectFourEngine::registerWith(ServerOptions &server, Options options)
{
    // The lambda keeps its own copy of the options, since it runs after this call has returned.
    server.engines.insert(
        catalogueRow().keyString(), [options] { return std::make_unique<ConnectFourEngine>(options); });
}

int ConnectFourEngine::seatCount() const
{
    return catalogueRow().seats;
}

int ConnectFourEngine::playingState() const
{
    return catalogueRow().playingState;
}

void ConnectFourEngine::start(MatchContext &ctx)
{
    // Seat 0 or 1 opens at random; this must come before beginTurn, which reads the seat from the
    // rules.
    m_rules.setCurrentTurn(int(ctx.random(2)));
    beginTurn(ctx);
}

void ConnectFourEngine::beginTurn(MatchContext &ctx)
{
    const int seat = m_rules.currentTurn();
    C4_data turn = game();
    turn.gameRequest = Codes::GAME_REQUEST_GB_CHANGE_TURN;
    turn.currentTurn = seat;
    ctx.broadcast(encode(turn));

    C4_data timer = game();
    timer.gameRequest = Codes::GAME_REQUEST_GB_SET_TIMER;
    timer.position = seat;
    timer.currentTurn = seat;
    // An end time on the server's clock, with the same length as the turn timer started below.
    timer.finishTime = ctx.nowMs() + m_options.turnMs;
    ctx.broadcast(encode(timer));

    // The hints follow the turn: the page draws them from its own board.
    C4_data hints = game();
    hints.gameRequest = Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER;
    hints.position = seat;
    hints.currentTurn = seat;
    ctx.sendTo(seat, encode(hints));

    ctx.startTimer(kTurnTimer, m_options.turnMs);
    if (ctx.isBot(seat))
        scheduleBot(ctx, seat);
}

void ConnectFourEngine::scheduleBot(MatchContext &ctx, int seat)
{
    const int low = qMax(0, m_options.botPauseMinMs);
    const int spread = qMax(0, m_options.botPauseMaxMs - low);
    // The bound is exclusive, hence the + 1: 600 and 1400 give a spread of 800, a draw of 0 to 800
    // and a pause of 600 to 1400 ms. A maximum below the minimum gives spread 0, so the pause is
    // the minimum.
    ctx.scheduleBotMove(seat, low + int(ctx.random(quint32(spread) + 1)));
}

void ConnectFourEngine::onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body)
{
    if (m_over)
        return;
    std::optional<C4_data> msg;
    try {
        msg = JsonHelper::GetObject<C4_data>(body);
    } catch (const JsonError &) {
        return;
    }
    if (!msg || msg->gameRequest != Codes::GAME_REQUEST_C4_FILL_COLUMN)
        return;
    play(ctx, seat, msg->fillColumn);
}

bool ConnectFourEngine::play(MatchContext &ctx, int seat, int column)
{
    // Out of turn, off the board or into a full column: the rules refuse and nothing is sent.
    const ConnectFourRules::Move move = m_rules.drop(seat, column);
    if (!move.accepted)
        return false;
    C4_data fill = game();
    fill.gameRequest = Codes::GAME_REQUEST_C4_FILL_COLUMN;
    fill.fillRow = move.row;
    fill.fillColumn = move.column;
    fill.fillWith = seat;
    ctx.broadcast(encode(fill));

    if (move.wins) {
        C4_data line = game();
        line.gameRequest = Codes::GAME_REQUEST_C4_SHOW_WINNER;
        line.winner = seat;
        QList<Point> points;
        for (const C4Cell &c : m_rules.winningLine())
            points.append(Point { c.row, c.column });
        line.winningPoints = points;
        ctx.broadcast(encode(line));
    }
    if (m_rules.finished()) {
        // Set before finish, so that anything arriving from here on is ignored.
        m_over = true;
        ctx.cancelTimer(kTurnTimer);
        // A last disc that fills the board and also makes a line counts as a win, not a draw.
        ctx.finish(move.wins ? seat : Codes::WINNER_DRAW);
        return true;
    }
    // The accepted drop has already passed the turn, so this announces the other seat.
    beginTurn(ctx);
    return true;
}

void ConnectFourEngine::playForIdle(MatchContext &ctx, int seat)
{
    // A scheduled bot move can come due after the turn has passed on; it is dropped here.
    if (m_over || seat != m_rules.currentTurn())
        return;
    // A bot plays at its dial; a person whose turn ran out at the dial of their own level.
    const int column = ConnectFourBot::chooseColumn(
        m_rules, seat, ctx.botStrength(seat), [&ctx](quint32 bound) { return ctx.random(bound); });
    if (column >= 0)
        play(ctx, seat, column);
}

void ConnectFourEngine::onTimer(MatchContext &ctx, int timerId)
{
    if (timerId == kTurnTimer)
        playForIdle(ctx, m_rules.currentTurn());
}

void ConnectFourEngine::botMove(MatchContext &ctx, int seat)
{
    playForIdle(ctx, seat);
}

void ConnectFourEngine::onSeatTakenByBot(MatchContext &ctx, int seat)
{
    // beginTurn schedules a bot only if the seat was one when the turn began; without this, a bot
    // taking over mid-turn would wait for the countdown to run out.
    if (!m_over && seat == m_rules.currentTurn())
        scheduleBot(ctx, seat);
}

} // namespace lumeno::server

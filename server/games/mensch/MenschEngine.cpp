#include "MenschEngine.h"

#include "MenschBot.h"
#include "ServerOptions.h"
#include "protocol/Codes.h"
#include "protocol/GameCatalogue.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/MenschClass.h"

namespace lumeno::server {

namespace {

const GameInfo &catalogueRow()
{
    return GameCatalogue::kGames[GameCatalogue::indexOf(WireNames::GAME_NAME_MENSCH)];
}

MenschClass game(int gameRequest)
{
    MenschClass m;
    m.gameRequest = gameRequest;
    return m;
}

QByteArray encode(const MenschClass &m)
{
    return JsonHelper::GetUtf8(m).value_or(QByteArray());
}

} // namespace

MenschOptions MenschOptions::paced(int percent) const
{
    const int p = qBound(0, percent, 100);
    MenschOptions o = *this;
    for (int *pause : { &o.rollForMs, &o.tryRollForMs, &o.passPauseMs, &o.botRollPauseMs, &o.botRollPauseSpreadMs,
             &o.botMovePauseMs, &o.botMovePauseSpreadMs })
        *pause = *pause * p / 100;
    return o;
}

MenschEngine::MenschEngine(Options options)
    : m_options(options)
    , m_rules(catalogueRow().seats)
{
}

void MenschEngine::registerWith(ServerOptions &server, Options options)
{
    bool paced = false;
    // `paced` stays false when the variable is unset or not a number, and the options are then
    // used unscaled.
    const int percent = qEnvironmentVariableIntValue("LUMENO_MENSCH_PACE", &paced);
    if (paced)
        options = options.paced(percent);
    server.engines.insert(
        catalogueRow().keyString(), [options] { return std::make_unique<MenschEngine>(options); });
}

int MenschEngine::seatCount() const
{
    return catalogueRow().seats;
}

int MenschEngine::playingState() const
{
    return catalogueRow().playingState;
}

void MenschEngine::start(MatchContext &ctx)
{
    beginTurn(ctx, int(ctx.random(quint32(m_rules.players()))));
}

// True for a bot and also for a player whose countdown ran out, so that botMove can finish the
// turn the server began for them.
bool MenschEngine::automatic(MatchContext &ctx) const
{
    return m_idle || ctx.isBot(m_turn);
}

int MenschEngine::botPause(MatchContext &ctx, int min, int spread)
{
    return min + (spread > 0 ? int(ctx.random(quint32(spread))) : 0);
}

void MenschEngine::beginTurn(MatchContext &ctx, int seat, bool again)
{
    // A player whose countdown ran out is played for until the turn passes.
    if (!again) {
        m_rolls = 0;
        m_idle = false;
    }
    m_turn = seat;
    m_phase = WaitingForRoll;
    m_again = false;
    m_dice = 0;
    m_moves.clear();
    MenschClass turn = game(Codes::GAME_REQUEST_GB_CHANGE_TURN);
    turn.currentTurn = seat;
    ctx.broadcast(encode(turn));
    MenschClass timer = game(Codes::GAME_REQUEST_GB_SET_TIMER);
    timer.position = seat;
    timer.currentTurn = seat;
    timer.finishTime = ctx.nowMs() + m_options.turnMs;
    ctx.broadcast(encode(timer));
    ctx.startTimer(kTurnTimer, m_options.turnMs);
    if (automatic(ctx))
        playSoon(ctx,
            again ? botPause(ctx, m_options.botMovePauseMs, m_options.botMovePauseSpreadMs)
                  : botPause(ctx, m_options.botRollPauseMs, m_options.botRollPauseSpreadMs));
}

void MenschEngine::playSoon(MatchContext &ctx, int ms)
{
    // The lobby runs bot moves for bot seats only; a player whose countdown ran out is played
    // for when the turn's timer runs out again, soon.
    if (ctx.isBot(m_turn))
        ctx.scheduleBotMove(m_turn, ms);
    else
        ctx.startTimer(kTurnTimer, ms);
}

void MenschEngine::onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body)
{
    if (m_phase == Over || seat != m_turn)
        return;
    std::optional<MenschClass> msg;
    try {
        msg = JsonHelper::GetObject<MenschClass>(body);
    } catch (const JsonError &) {
        return;
    }
    if (!msg)
        return;
    switch (msg->gameRequest) {
    case Codes::GAME_REQUEST_MCH_ROLL_DICE:
        // Once m_idle is set the server plays the turn out, and a late click from the player is
        // ignored.
        if (m_phase == WaitingForRoll && !m_idle)
            roll(ctx);
        return;
    case Codes::GAME_REQUEST_MCH_MOVE_PAWN:
        if (m_phase == WaitingForMove && !m_idle && msg->pawn)
            move(ctx, msg->pawn->level, msg->pawn->position);
        return;
    case Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED:
        // Only the path of this turn's move counts; a page that finished animating an earlier
        // path after the turn came round says nothing about this one.
        if (m_phase == Animating) {
            ctx.cancelTimer(kAdvanceTimer);
            advance(ctx);
        }
        return;
    default:
        return;
    }
}

void MenschEngine::roll(MatchContext &ctx)
{
    m_dice = int(ctx.random(6)) + 1;
    ++m_rolls;
    m_moves = m_rules.movesFor(m_turn, m_dice);
    const int rollFor = m_rolls > 1 && !m_rules.onTrack(m_turn) ? m_options.tryRollForMs : m_options.rollForMs;
    MenschClass out = game(Codes::GAME_REQUEST_MCH_ROLL_DICE);
    out.diceValue = m_dice;
    out.rollFor = rollFor;
    out.position = m_turn;
    QList<PawnPositionClass> movable;
    for (const MenschRules::Move &m : std::as_const(m_moves))
        movable.append(m_rules.place(m.pawn));
    out.movablePawns = movable;
    ctx.broadcast(encode(out));
    if (m_moves.isEmpty()) {
        // Nothing to wait for: the face stays on screen for a moment and the turn passes, or
        // the same player tries again.
        m_again = m_rules.rollsAgain(m_turn, m_dice, m_rolls, false);
        m_phase = Passing;
        ctx.cancelTimer(kTurnTimer);
        MenschClass stop = game(Codes::GAME_REQUEST_GB_CANCEL_TIMER);
        stop.position = m_turn;
        ctx.broadcast(encode(stop));
        ctx.startTimer(kAdvanceTimer, rollFor + m_options.passPauseMs);
        return;
    }
    m_phase = WaitingForMove;
    if (automatic(ctx))
        playSoon(ctx,
            rollFor + botPause(ctx, m_options.botMovePauseMs, m_options.botMovePauseSpreadMs));
}

bool MenschEngine::move(MatchContext &ctx, int level, int position)
{
    MenschRules::Pawn pawn;
    if (!m_rules.pawnAt(m_turn, level, position, pawn))
        return false;
    const MenschRules::Move *chosen = nullptr;
    for (const MenschRules::Move &m : std::as_const(m_moves)) {
        if (m.pawn.index == pawn.index)
            chosen = &m;
    }
    if (!chosen)
        return false;
    const MenschRules::Move played = *chosen;
    const QList<PawnPositionClass> path = MenschRules::path(played);
    m_rules.apply(played);
    m_again = m_rules.rollsAgain(m_turn, m_dice, m_rolls, true);
    if (m_dice == 6)
        m_rolls = 0; // a fresh roll after a six
    m_moves.clear();
    m_phase = Animating;
    ctx.cancelTimer(kTurnTimer);

    MenschClass stop = game(Codes::GAME_REQUEST_GB_CANCEL_TIMER);
    stop.position = m_turn;
    ctx.broadcast(encode(stop));
    MenschClass out = game(Codes::GAME_REQUEST_MCH_MOVE_PAWN);
    out.pawnsMoves = path;
    out.position = m_turn;
    ctx.broadcast(encode(out));

    // The page queues at most one move per entry after the first.
    const int queued = int(path.size()) - 1;
    const int animation = qMax(1, queued) * m_options.moveStepMs + m_options.pathMarginMs;
    if (!automatic(ctx)) {
        ctx.startTimer(kAdvanceTimer, animation + m_options.finishedGraceMs);
        return true;
    }
    // Nobody on this seat says the path is drawn, and the next turn may open while it still is:
    // a page reads its pawn records again only for a path or a roll's glow, and both come at
    // least a roll's whole seconds on the dice after the turn opens. The winning path is drawn
    // to the end before the result.
    const int dice = m_options.rollForMs / 1000 * 1000;
    ctx.startTimer(kAdvanceTimer, m_rules.winner() >= 0 ? animation : qMax(0, animation - dice));
    return true;
}

void MenschEngine::moveForIdle(MatchContext &ctx)
{
    if (m_phase != WaitingForMove)
        return;
    // A bot chooses at its dial; a person whose countdown ran out at the dial of their level.
    const MenschRules::Move m = MenschBot::choose(
        m_rules, m_moves, ctx.botStrength(m_turn), [&ctx](quint32 bound) { return ctx.random(bound); });
    if (m.valid()) {
        const PawnPositionClass at = m_rules.place(m.pawn);
        move(ctx, at.level, at.position);
    }
}

void MenschEngine::advance(MatchContext &ctx)
{
    if (m_phase != Animating && m_phase != Passing)
        return;
    const int winner = m_rules.winner();
    if (winner >= 0) {
        m_phase = Over;
        ctx.cancelTimer(kTurnTimer);
        ctx.cancelTimer(kAdvanceTimer);
        MenschClass out = game(Codes::GAME_REQUEST_MCH_SHOW_WINNER);
        out.winner = winner;
        ctx.broadcast(encode(out));
        ctx.finish(winner);
        return;
    }
    if (m_again)
        beginTurn(ctx, m_turn, true);
    else
        beginTurn(ctx, (m_turn + 1) % m_rules.players());
}

void MenschEngine::onTimer(MatchContext &ctx, int timerId)
{
    if (m_phase == Over)
        return;
    if (timerId == kAdvanceTimer) {
        advance(ctx);
        return;
    }
    if (timerId != kTurnTimer)
        return;
    // The countdown ran out: the server rolls and moves for the player on turn.
    m_idle = true;
    if (m_phase == WaitingForRoll)
        roll(ctx);
    else if (m_phase == WaitingForMove)
        moveForIdle(ctx);
}

void MenschEngine::botMove(MatchContext &ctx, int seat)
{
    // A scheduled move may arrive late, when the turn has passed on or the seat no longer plays
    // automatically, so the state is checked again here.
    if (m_phase == Over || seat != m_turn || !automatic(ctx))
        return;
    if (m_phase == WaitingForRoll)
        roll(ctx);
    else if (m_phase == WaitingForMove)
        moveForIdle(ctx);
}

void MenschEngine::onSeatTakenByBot(MatchContext &ctx, int seat)
{
    if (m_phase == Over || seat != m_turn)
        return;
    switch (m_phase) {
    case WaitingForRoll:
        ctx.scheduleBotMove(seat, botPause(ctx, m_options.botRollPauseMs, m_options.botRollPauseSpreadMs));
        return;
    case WaitingForMove:
        ctx.scheduleBotMove(seat, botPause(ctx, m_options.botMovePauseMs, m_options.botMovePauseSpreadMs));
        return;
    // The path is not kept after move, so the wait is counted from kStride steps instead of its
    // real length.
    case Animating:
        // Nobody will say the path is drawn any more.
        ctx.startTimer(kAdvanceTimer, m_options.moveStepMs * MenschRules::kStride + m_options.pathMarginMs);
        return;
    // Passing already has its advance timer running and needs no bot.
    default:
        return;
    }
}

QVector<int> MenschEngine::ranks(int winnerSeat) const
{
    QVector<double> reach;
    for (int p = 0; p < m_rules.players(); ++p) {
        int done = 0;
        int steps = 0;
        for (int k = 0; k < MenschRules::kPawns; ++k) {
            const int pr = m_rules.progress(p, k);
            done += pr >= MenschRules::kTrack ? 1 : 0;
            steps += pr + 1;
        }
        reach.append(done * 1000.0 + steps);
    }
    return ranksBy(winnerSeat, reach);
}

} // namespace lumeno::server

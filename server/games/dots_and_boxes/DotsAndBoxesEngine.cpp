/*
 * Runs one Dots and Boxes match between the lobby and the rules board: player messages, timer
 * expiries and bot moves come in, and encoded game messages go out through the match context.
 * Lines from people, bots and expired turns all pass through playLine, which asks the rules,
 * broadcasts the result, then ends the match or opens the next turn. A bomb may first wait for its
 * payment, and m_bombPending holds back lines and further bombs until the answer comes. Once
 * m_over is set, messages, idle moves and payment answers are dropped.
 */
#include "DotsAndBoxesEngine.h"

#include "DotsAndBoxesBot.h"
#include "ServerOptions.h"
#include "ServerTexts.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/GameCatalogue.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/DB_Data.h"

namespace lumeno::server {

namespace {

DB_Data game()
{
    DB_Data d;
    d.state = Codes::LOBBY_STATE_DB_PLAYING;
    return d;
}

// A record that fails to encode becomes an empty byte array, so callers send without checking for
// an error.
QByteArray encode(const DB_Data &d)
{
    return JsonHelper::GetUtf8(d).value_or(QByteArray());
}

QList<Point> points(const QList<Cell> &cells)
{
    QList<Point> out;
    for (const Cell &c : cells)
        out.append(Point { c.row, c.column });
    return out;
}

const GameInfo &catalogueRow()
{
    return GameCatalogue::kGames[GameCatalogue::indexOf(WireNames::GAME_NAME_DOTS_AND_BOXES)];
}
} // namespace

// m_rules is built from m_options, not from the moved-from parameter; this relies on m_options
// being declared before m_rules in the class.
DotsAndBoxesEngine::DotsAndBoxesEngine(Options options)
    : m_options(std::move(options))
    , m_rules(m_options.dimension, 2)
{
    m_bombsUsed.fill(0, m_rules.seats());
}

void DotsAndBoxesEngine::registerWith(ServerOptions &server, Options options)
{
    // The factory holds its own copy of the options, so each engine it makes starts from the same
    // values whatever configure changes in another.
    server.engines.insert(
        catalogueRow().keyString(), [options] { return std::make_unique<DotsAndBoxesEngine>(options); });
}

int DotsAndBoxesEngine::seatCount() const
{
    return catalogueRow().seats;
}

int DotsAndBoxesEngine::playingState() const
{
    return catalogueRow().playingState;
}

// Only the bomb settings are replaced. The board already exists by now, so its dimension stays the
// one given to the constructor.
void DotsAndBoxesEngine::configure(const ServerOptions &s)
{
    m_options.bombPrice = s.dotsAndBoxesBombPrice;
    m_options.bombsPerPlayer = s.dotsAndBoxesBombsPerPlayer;
}

void DotsAndBoxesEngine::fillSettings(GameSettings &settings)
{
    settings.gameDimension = m_rules.dimension();
    settings.powerUpPrice = QMap<QString, int> {
        { kBombPriceKey, m_options.bombPrice },
        { kBombsPerPlayerKey, m_options.bombsPerPlayer },
    };
}

void DotsAndBoxesEngine::start(MatchContext &ctx)
{
    m_rules.setCurrentTurn(int(ctx.random(2)));
    beginTurn(ctx);
}

// Runs after every accepted line that leaves the match open, also when the same seat plays again,
// so closing a box earns a full new clock. The rules must already have passed or kept the turn,
// because the seat is read from them.
void DotsAndBoxesEngine::beginTurn(MatchContext &ctx)
{
    const int seat = m_rules.currentTurn();
    DB_Data turn = game();
    turn.gameRequest = Codes::GAME_REQUEST_GB_CHANGE_TURN;
    turn.currentTurn = seat;
    ctx.broadcast(encode(turn));

    DB_Data timer = game();
    timer.gameRequest = Codes::GAME_REQUEST_GB_SET_TIMER;
    timer.currentTurn = seat;
    timer.finishTime = ctx.nowMs() + m_options.turnMs;
    // Kept so that a refused bomb payment can resume this turn with the time it has left.
    m_turnEndsAt = timer.finishTime;
    ctx.broadcast(encode(timer));

    ctx.startTimer(kTurnTimer, m_options.turnMs);
    if (ctx.isBot(seat))
        ctx.scheduleBotMove(seat);
}

// Bodies that don't parse and unknown requests are dropped without an answer. Chat is accepted
// from either seat, on turn or not, and while a bomb payment is pending.
void DotsAndBoxesEngine::onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body)
{
    if (m_over)
        return;
    std::optional<DB_Data> msg;
    try {
        msg = JsonHelper::GetObject<DB_Data>(body);
    } catch (const JsonError &) {
        return;
    }
    if (!msg)
        return;
    switch (msg->gameRequest) {
    case Codes::GAME_REQUEST_DB_FILL_LINE:
        if (m_bombPending)
            return;
        // A line already drawn is answered like any refused tap, so the player is not left
        // waiting while the turn runs out.
        if (!playLine(ctx, seat, msg->fillRow, msg->fillColumn) && seat == m_rules.currentTurn()
            && m_rules.filled(msg->fillRow, msg->fillColumn)) {
            DataClass refused;
            refused.account.reset();
            refused.platform.clear();
            refused.toast.emplace().message = ServerTexts::text(Text::LineTaken, ctx.language(seat));
            ctx.sendTo(seat, JsonHelper::GetUtf8(refused).value_or(QByteArray()));
        }
        return;
    case Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS:
        if (!m_bombPending)
            playBomb(ctx, seat, msg->fillRow, msg->fillColumn);
        return;
    case Codes::GAME_REQUEST_GB_SEND_MESSAGE:
        relayChat(ctx, seat, msg->message);
        return;
    default:
        return;
    }
}

bool DotsAndBoxesEngine::playLine(MatchContext &ctx, int seat, int row, int column)
{
    // Out of turn, off the board or an already filled line: the rules refuse, nothing is sent.
    const DotsAndBoxesRules::Move move = m_rules.fillLine(seat, row, column);
    if (!move.accepted)
        return false;
    DB_Data line = game();
    line.gameRequest = Codes::GAME_REQUEST_DB_FILL_LINE;
    line.fillRow = row;
    line.fillColumn = column;
    line.fillWith = seat;
    ctx.broadcast(encode(line));
    if (!move.boxes.isEmpty()) {
        DB_Data blocks = game();
        // The code for won boxes goes in request, while the line, turn and timer messages carry
        // theirs in gameRequest.
        blocks.request = Codes::GAME_REQUEST_DB_FILL_BLOCKS;
        blocks.fillWith = seat;
        blocks.fillPoints = points(move.boxes);
        ctx.broadcast(encode(blocks));
    }
    // The finish check comes before beginTurn, which would otherwise announce a turn and start a
    // timer on a full board.
    finishIfDone(ctx);
    if (!m_over)
        beginTurn(ctx);
    return true;
}

// Turn, target and the per-match limit are checked before any coins are asked for, so a bomb
// refused on those grounds costs nothing. A price of zero or less skips the store.
void DotsAndBoxesEngine::playBomb(MatchContext &ctx, int seat, int row, int column)
{
    Cell box;
    if (seat != m_rules.currentTurn() || !m_rules.targetBox(row, column, box))
        return;
    if (m_bombsUsed.value(seat) >= m_options.bombsPerPlayer) {
        refuseBomb(ctx, seat,
            ServerTexts::text(Text::BombsUsedUp, ctx.language(seat), { qint64(m_options.bombsPerPlayer) }));
        return;
    }
    if (m_options.bombPrice <= 0) {
        explodeNow(ctx, seat, row, column);
        return;
    }
    // The turn's clock stops while the store takes the coins, so a paid bomb always goes off
    // in the turn it was aimed in.
    m_bombPending = true;
    ctx.cancelTimer(kTurnTimer);
    // The answer may come later, so the engine and the context must both outlive this callback.
    // The pending flag is set beforehand, so an answer given at once also clears it properly.
    ctx.spendCoins(seat, m_options.bombPrice, [this, &ctx, seat, row, column](bool paid) {
        m_bombPending = false;
        if (m_over)
            return;
        if (paid) {
            explodeNow(ctx, seat, row, column);
            return;
        }
        refuseBomb(ctx, seat, ServerTexts::text(Text::NotEnoughCoinsForBomb, ctx.language(seat)));
        // The deadline doesn't move while the store decides. With a 20000 ms turn, a bomb aimed
        // after 12000 ms and refused 3000 ms later leaves 5000 ms; past the deadline the timer
        // gets 0.
        ctx.startTimer(kTurnTimer, int(qMax<qint64>(0, m_turnEndsAt - ctx.nowMs())));
    });
}

void DotsAndBoxesEngine::explodeNow(MatchContext &ctx, int seat, int row, int column)
{
    const DotsAndBoxesRules::Blast blast = m_rules.explode(seat, row, column);
    if (!blast.accepted)
        return;
    // Counted only once the rules accept the blast, so a refused one doesn't use up a bomb.
    ++m_bombsUsed[seat];
    DB_Data out = game();
    out.gameRequest = Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
    out.response = Codes::RESPONSE_OK;
    out.fillRow = blast.box.row;
    out.fillColumn = blast.box.column;
    out.fillWith = seat;
    out.fillPoints = points(blast.cleared);
    out.playerScores = QList<int> { m_rules.score(0), m_rules.score(1) };
    ctx.broadcast(encode(out));
    // No finish check is needed here, since a blast opens a box instead of closing one.
    beginTurn(ctx);
}

void DotsAndBoxesEngine::refuseBomb(MatchContext &ctx, int seat, const QString &why)
{
    // One envelope: the shell shows its toast, the page reads the refused bomb from it and
    // leaves the board as it is. The turn stays with the player.
    DataClass refused;
    refused.account.reset();
    refused.platform.clear();
    refused.state = Codes::LOBBY_STATE_DB_PLAYING;
    refused.gameRequest = Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
    refused.response = Codes::RESPONSE_NOK;
    refused.toast.emplace().message = why;
    ctx.sendTo(seat, JsonHelper::GetUtf8(refused).value_or(QByteArray()));
}

// Shared by the turn timer and the bot scheduler. A move scheduled for a seat that is no longer on
// turn is dropped here, as is one that arrives during a bomb payment.
void DotsAndBoxesEngine::playForIdle(MatchContext &ctx, int seat)
{
    if (m_over || m_bombPending || seat != m_rules.currentTurn())
        return;
    // A bot plays at its dial; a person whose turn ran out at the dial of their own level.
    const Cell line = DotsAndBoxesBot::chooseLine(
        m_rules, ctx.botStrength(seat), [&ctx](quint32 bound) { return ctx.random(bound); });
    if (line.row >= 0)
        playLine(ctx, seat, line.row, line.column);
}

void DotsAndBoxesEngine::onTimer(MatchContext &ctx, int timerId)
{
    if (timerId == kTurnTimer)
        playForIdle(ctx, m_rules.currentTurn());
}

void DotsAndBoxesEngine::botMove(MatchContext &ctx, int seat)
{
    playForIdle(ctx, seat);
}

void DotsAndBoxesEngine::onSeatTakenByBot(MatchContext &ctx, int seat)
{
    if (!m_over && seat == m_rules.currentTurn())
        ctx.scheduleBotMove(seat);
}

void DotsAndBoxesEngine::relayChat(MatchContext &ctx, int seat, const QString &text)
{
    // Trimming comes first, so leading blanks don't use up the 200 characters, and a text of
    // blanks alone is not sent.
    const QString line = text.trimmed().left(200);
    if (line.isEmpty() || seat < 0 || seat >= seatCount())
        return;
    DB_Data chat = game();
    chat.message = line;
    chat.position = seat;
    ctx.broadcast(encode(chat));
}

void DotsAndBoxesEngine::finishIfDone(MatchContext &ctx)
{
    if (m_over || !m_rules.finished())
        return;
    // Set before finish is called, so anything that reaches the engine from there already sees the
    // match as over. A tie is passed on as winner -1.
    m_over = true;
    ctx.cancelTimer(kTurnTimer);
    ctx.finish(m_rules.winner());
}

} // namespace lumeno::server

/*
 * Runs one Tap Fast match on the server: it decodes player messages, has the rules object judge
 * each tap and sends the outcome through the match context. Taps by people pass a per-second
 * budget and then share tap() with the bots, and that method moves progress, sends the bars and
 * ends the match. Bots keep themselves going: start() or a seat takeover schedules the first move,
 * then botMove() taps and schedules the next one until m_over is set. Hints take a path of their
 * own that may wait for a payment. configure() must run before fillSettings() for a new hint price
 * to reach the players.
 */
#include "TapFastEngine.h"

#include "ServerOptions.h"
#include "ServerTexts.h"
#include "protocol/Codes.h"
#include "protocol/GameCatalogue.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/TF_Data.h"

#include <QRandomGenerator>

#include <random>

namespace lumeno::server {

namespace {

// The index found is used as it is, so the game must have a row in the catalogue.
const GameInfo &catalogueRow()
{
    return GameCatalogue::kGames[GameCatalogue::indexOf(WireNames::GAME_NAME_TAP_FAST)];
}

TF_Data game(int gameRequest)
{
    TF_Data d;
    d.gameRequest = gameRequest;
    return d;
}

QByteArray encode(const TF_Data &d)
{
    // A record that cannot be encoded becomes an empty body.
    return JsonHelper::GetUtf8(d).value_or(QByteArray());
}

QList<int> shuffled(int count, quint32 seed)
{
    QList<int> numbers;
    for (int n = 1; n <= count; ++n)
        numbers.append(n);
    std::mt19937 generator(seed ? seed : QRandomGenerator::global()->generate());
    std::shuffle(numbers.begin(), numbers.end(), generator);
    return numbers;
}

} // namespace

// The initialisers build on each other: the rules need the count from m_options, and the board
// needs the rules' count and the seed. Members are initialised in the order of their declaration,
// so that order in the class must stay. `options` has been moved from after the first line, which
// is why the rest read m_options.
TapFastEngine::TapFastEngine(Options options)
    : m_options(std::move(options))
    , m_rules(catalogueRow().seats, m_options.count)
    , m_numbers(shuffled(m_rules.count(), m_options.seed))
    , m_bots(m_rules.seats())
    , m_tapWindows(m_rules.seats())
{
}

void TapFastEngine::registerWith(ServerOptions &server, Options options)
{
    // The lambda holds its own copy of the options, so it can go on making engines after the
    // caller's object is gone.
    server.engines.insert(
        catalogueRow().keyString(), [options] { return std::make_unique<TapFastEngine>(options); });
}

int TapFastEngine::seatCount() const
{
    return catalogueRow().seats;
}

int TapFastEngine::playingState() const
{
    return catalogueRow().playingState;
}

void TapFastEngine::configure(const ServerOptions &s)
{
    // Only the hint price is taken over here. The count and the seed were used up in the
    // constructor, so changing them now would not change the board.
    m_options.hintPrice = s.tapFastHintPrice;
}

void TapFastEngine::fillSettings(GameSettings &settings)
{
    // Every player races on the same board.
    settings.numbers = m_numbers;
    settings.powerUpPrice = QMap<QString, int> { { kHintPriceKey, m_options.hintPrice } };
}

void TapFastEngine::start(MatchContext &ctx)
{
    for (int seat = 0; seat < m_rules.seats(); ++seat) {
        if (ctx.isBot(seat))
            scheduleBot(ctx, seat, true);
    }
}

void TapFastEngine::onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body)
{
    // The seat check also protects the per-seat vectors, which are indexed without a check further
    // on.
    if (m_over || !m_rules.validSeat(seat))
        return;
    std::optional<TF_Data> msg;
    try {
        msg = JsonHelper::GetObject<TF_Data>(body);
    } catch (const JsonError &) {
        return;
    }
    if (!msg)
        return;
    switch (msg->gameRequest) {
    case Codes::GAME_REQUEST_TF_TAP_NUMBER:
        // A tap over the budget never reaches the rules, so it does not put the player back to the
        // start either.
        if (withinTapBudget(ctx, seat))
            tap(ctx, seat, msg->fillWith);
        return;
    case Codes::GAME_REQUEST_TF_HINT_POWERUP:
        hint(ctx, seat);
        return;
    default:
        return;
    }
}

// Counts taps in a fixed window that opens with the first tap after the previous second ran out.
// With a cap of 40, taps 1 to 40 pass and the 41st in the same window is dropped; a tap 1000 ms
// after the start opens a new window as tap 1.
bool TapFastEngine::withinTapBudget(MatchContext &ctx, int seat)
{
    if (m_options.maxTapsPerSecond <= 0)
        return true;
    TapWindow &w = m_tapWindows[seat];
    const qint64 now = ctx.nowMs();
    // The second condition covers a clock that went back; without it the old window would last
    // until the clock caught up.
    if (now - w.startMs >= 1000 || now < w.startMs) {
        w.startMs = now;
        w.taps = 0;
    }
    return ++w.taps <= m_options.maxTapsPerSecond;
}

void TapFastEngine::tap(MatchContext &ctx, int seat, int number)
{
    // Both values are read before the rules judge the tap, because a wrong tap changes them.
    const int leaderBefore = m_rules.leader();
    const int progressBefore = m_rules.progress(seat);
    switch (m_rules.tap(seat, number)) {
    case TapFastRules::Tap::Refused:
        return;
    case TapFastRules::Tap::Wrong:
        ctx.sendTo(seat, encode(game(Codes::GAME_REQUEST_TF_RESET_PROGRESS)));
        // The player's own bar goes back to the start; when the leader fell back, everyone
        // hears who leads now. A player already at the start changes nobody's bars.
        if (progressBefore > 0) {
            // Each bar shows the leader's value, so a fall of the leader touches all players,
            // while a fall of another seat changes only its own.
            if (leaderBefore == seat) {
                for (int s = 0; s < m_rules.seats(); ++s)
                    sendProgress(ctx, s);
            } else {
                sendProgress(ctx, seat);
            }
        }
        return;
    case TapFastRules::Tap::Correct:
        // Keeps the furthest point the seat ever reached, which a reset does not lower. It is kept
        // for people too, so a bot that takes over the seat inherits what was already found.
        m_bots[seat].known = qMax(m_bots[seat].known, m_rules.progress(seat));
        for (int s = 0; s < m_rules.seats(); ++s)
            sendProgress(ctx, s);
        if (m_rules.finished()) {
            // Set before finish(), so that a call back into the engine from there already finds
            // the race over. The last progress has gone out by then.
            m_over = true;
            ctx.finish(m_rules.winner());
        }
        return;
    }
}

void TapFastEngine::sendProgress(MatchContext &ctx, int seat)
{
    if (!ctx.listens(seat))
        return;
    const int leader = m_rules.leader();
    TF_Data d = game(Codes::GAME_REQUEST_TF_UPDATE_PROGRESS);
    Progresses &p = d.progresses.emplace();
    p.myValue = m_rules.percent(seat);
    p.mvpValue = m_rules.percent(leader);
    p.mvpPosition = leader;
    ctx.sendTo(seat, encode(d));
}

void TapFastEngine::hint(MatchContext &ctx, int seat)
{
    // A hint being paid for counts as used: one purchase per player and match.
    if (m_rules.hintUsed(seat) || m_hintPending.contains(seat)) {
        answerHint(ctx, seat, false, refusal(ctx, seat, true));
        return;
    }
    if (m_options.hintPrice <= 0) {
        m_rules.useHint(seat);
        answerHint(ctx, seat, true, {});
        return;
    }
    // Must come before spendCoins(): if the callback ran at once, a later insert would leave the
    // seat pending for the rest of the match.
    m_hintPending.insert(seat);
    // The callback uses this engine and the context by reference, so both must still exist when
    // the payment is answered. A failed payment leaves the hint unused, and the player may ask
    // again.
    ctx.spendCoins(seat, m_options.hintPrice, [this, &ctx, seat](bool paid) {
        m_hintPending.remove(seat);
        if (paid)
            m_rules.useHint(seat);
        answerHint(ctx, seat, paid, paid ? QString() : refusal(ctx, seat, false));
    });
}

QString TapFastEngine::refusal(MatchContext &ctx, int seat, bool used)
{
    // In the language the player reads.
    return ServerTexts::text(used ? Text::HintAlreadyUsed : Text::NotEnoughCoinsForHint, ctx.language(seat));
}

void TapFastEngine::answerHint(MatchContext &ctx, int seat, bool granted, const QString &message)
{
    TF_Data answer = game(Codes::GAME_REQUEST_TF_HINT_POWERUP);
    answer.response = granted ? Codes::RESPONSE_OK : Codes::RESPONSE_NOK;
    answer.message = message;
    ctx.sendTo(seat, encode(answer));
}

void TapFastEngine::scheduleBot(MatchContext &ctx, int seat, bool first)
{
    BotState &bot = m_bots[seat];
    const TapFastBot::Random random = [&ctx](quint32 bound) { return ctx.random(bound); };
    // The pace is worked out once per seat and then kept, so a bot does not change its speed class
    // between moves.
    if (!bot.paced) {
        bot.pace = TapFastBot::paceFor(m_options.bots, ctx.botStrength(seat));
        bot.paced = true;
    }
    // A bot that reached 7 and fell back to 0 has known = 7: numbers 1 to 7 count as known, and 8
    // has to be searched for again.
    const bool known = m_rules.next(seat) <= bot.known;
    ctx.scheduleBotMove(seat, TapFastBot::delayMs(m_options.bots, bot.pace, random, known, first));
}

void TapFastEngine::botMove(MatchContext &ctx, int seat)
{
    if (m_over || !m_rules.validSeat(seat) || !ctx.isBot(seat))
        return;
    const TapFastBot::Random random = [&ctx](quint32 bound) { return ctx.random(bound); };
    tap(ctx, seat, TapFastBot::chooseNumber(m_rules, seat, m_bots[seat].pace, random));
    // The tap may just have won the race, and then no further move may be scheduled.
    if (!m_over)
        scheduleBot(ctx, seat, false);
}

void TapFastEngine::onSeatTakenByBot(MatchContext &ctx, int seat)
{
    // The bot races on from where the player was.
    if (!m_over && m_rules.validSeat(seat))
        scheduleBot(ctx, seat, true);
}

QVector<int> TapFastEngine::ranks(int winnerSeat) const
{
    QVector<double> found;
    for (int s = 0; s < m_rules.seats(); ++s)
        found.append(m_rules.progress(s));
    return ranksBy(winnerSeat, found);
}

} // namespace lumeno::server

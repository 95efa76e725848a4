/*
 * Plays a match in which the seats answer from one shared problem list, each at its own place in
 * it. Taps from players and moves from bots meet in answer, which lets the rules judge, broadcasts
 * progress, and then either finishes the match or asks the seat's next question. A tube goes from
 * purchase through payment to a timed grant, and ends when a wrong answer uses it or its timer
 * fires. Once m_over is set, messages, timers and bot moves do nothing, and a late payment is
 * refunded.
 */
#include "BattleBrainsEngine.h"

#include "ServerOptions.h"
#include "protocol/Codes.h"
#include "protocol/GameCatalogue.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/BB_Data.h"

#include <QRandomGenerator>

#include <random>

namespace lumeno::server {

namespace {

const GameInfo &catalogueRow()
{
    return GameCatalogue::kGames[GameCatalogue::indexOf(WireNames::GAME_NAME_BATTLE_BRAINS)];
}

BB_Data game(int gameRequest)
{
    BB_Data d;
    d.gameRequest = gameRequest;
    return d;
}

QByteArray encode(const BB_Data &d)
{
    return JsonHelper::GetUtf8(d).value_or(QByteArray());
}

// A seed of 0 takes a fresh one from the global generator, while any other seed repeats the same
// draws. Asking for at least one problem matters because current takes a remainder by the list's
// size.
QList<BattleBrainsQuestions::Problem> drawProblems(int count, quint32 seed)
{
    std::mt19937 generator(seed ? seed : QRandomGenerator::global()->generate());
    return BattleBrainsQuestions::draw(
        qMax(1, count), [&generator](quint32 bound) { return bound ? quint32(generator() % bound) : 0u; });
}

} // namespace

BattleBrainsEngine::BattleBrainsEngine(Options options)
    : m_options(std::move(options))
    , m_rules(catalogueRow().seats, m_options.step)
    , m_problems(drawProblems(m_options.questionCount, m_options.seed))
    , m_askedAt(m_rules.seats(), 0)
    , m_tubePending(m_rules.seats(), false)
    , m_bots(m_rules.seats())
{
}

void BattleBrainsEngine::registerWith(ServerOptions &server, Options options)
{
    server.engines.insert(
        catalogueRow().keyString(), [options] { return std::make_unique<BattleBrainsEngine>(options); });
}

int BattleBrainsEngine::seatCount() const
{
    return catalogueRow().seats;
}

int BattleBrainsEngine::playingState() const
{
    return catalogueRow().playingState;
}

// The list wraps round: with 20 problems, a lane that has answered 20 is back at index 0.
const BattleBrainsQuestions::Problem &BattleBrainsEngine::current(int seat) const
{
    return m_problems[m_rules.answered(seat) % m_problems.size()];
}

// This price is both shown in the settings and charged by buyTube, so it must be set before the
// settings are filled.
void BattleBrainsEngine::configure(const ServerOptions &s)
{
    m_options.tubePrice = s.battleBrainsTubePrice;
}

void BattleBrainsEngine::fillSettings(GameSettings &settings)
{
    fillSeatSettings(settings, -1, QString());
}

void BattleBrainsEngine::fillSeatSettings(GameSettings &settings, int, const QString &language)
{
    // One list for the match; only the way it is written differs from player to player.
    settings.questions = BattleBrainsQuestions::render(m_problems, language);
    settings.powerUpPrice = QMap<QString, int> { { kTubePriceKey, m_options.tubePrice } };
}

void BattleBrainsEngine::start(MatchContext &ctx)
{
    for (int seat = 0; seat < m_rules.seats(); ++seat) {
        if (ctx.isBot(seat))
            scheduleBot(ctx, seat, true);
        if (ctx.listens(seat))
            ask(ctx, seat, 0);
    }
}

void BattleBrainsEngine::onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body)
{
    if (m_over || !m_rules.validSeat(seat))
        return;
    std::optional<BB_Data> msg;
    try {
        msg = JsonHelper::GetObject<BB_Data>(body);
    } catch (const JsonError &) {
        return;
    }
    if (!msg)
        return;
    switch (msg->gameRequest) {
    case Codes::GAME_REQUEST_BB_TAP_NUMBER:
        // A tap sooner than settleMs after the seat was last asked is dropped without a reply. Bot
        // moves call answer directly and skip this check.
        if (msg->question && ctx.nowMs() - m_askedAt[seat] >= m_options.settleMs)
            answer(ctx, seat, msg->question->answer);
        return;
    case Codes::GAME_REQUEST_BB_POWERUP_TUBE:
        buyTube(ctx, seat);
        return;
    default:
        return;
    }
}

void BattleBrainsEngine::answer(MatchContext &ctx, int seat, int number)
{
    // Judged before m_rules.answer, because current depends on the answered count that the rules
    // keep.
    const bool right = number == current(seat).right;
    const BattleBrainsRules::Verdict verdict = m_rules.answer(seat, right);
    if (verdict == BattleBrainsRules::Verdict::Refused)
        return;
    if (verdict == BattleBrainsRules::Verdict::Saved)
        removeTube(ctx, seat);

    BB_Data progress = game(Codes::GAME_REQUEST_BB_UPDATE_PROGRESS);
    Progresses &p = progress.progresses.emplace();
    p.index = seat;
    p.value = m_rules.progress(seat);
    ctx.broadcast(encode(progress));

    if (m_rules.finished()) {
        // Set before finish so that whatever arrives from here on, such as a payment still
        // pending, finds the match over.
        m_over = true;
        for (int s = 0; s < m_rules.seats(); ++s)
            ctx.cancelTimer(kTubeTimer + s);
        ctx.finish(m_rules.winner());
        return;
    }
    // A lane the tube saved heard a plain wrong answer: it was not sent back.
    const int code = verdict == BattleBrainsRules::Verdict::Saved ? int(BattleBrainsRules::Verdict::Wrong)
                                                                  : int(verdict);
    // A lane the bot answers for a person who may come back is asked on as theirs would be.
    if (ctx.listens(seat))
        ask(ctx, seat, code);
}

void BattleBrainsEngine::ask(MatchContext &ctx, int seat, int verdict)
{
    BB_Data d = game(Codes::GAME_REQUEST_BB_SET_QUESTION);
    // Only the index goes out, since the list itself travels in the settings; ask and current must
    // wrap it alike.
    d.question.emplace().index = m_rules.answered(seat) % int(m_problems.size());
    d.response = verdict;
    m_askedAt[seat] = ctx.nowMs();
    ctx.sendTo(seat, encode(d));
}

void BattleBrainsEngine::buyTube(MatchContext &ctx, int seat)
{
    // A tube being paid for counts as out: one at a time per lane.
    if (m_rules.tube(seat) || m_tubePending[seat]) {
        refuseTube(ctx, seat, true);
        return;
    }
    if (m_options.tubePrice <= 0) {
        grantTube(ctx, seat);
        return;
    }
    // Set before the coins are asked for, so a second request in the meantime is refused. The
    // callback uses this engine and ctx, so both must outlive the payment.
    m_tubePending[seat] = true;
    ctx.spendCoins(seat, m_options.tubePrice, [this, &ctx, seat](bool paid) {
        m_tubePending[seat] = false;
        // The match ended while the payment was under way: the coins go back and no tube is given.
        if (m_over) {
            if (paid)
                ctx.refundCoins(seat, m_options.tubePrice);
            return;
        }
        if (paid)
            grantTube(ctx, seat);
        else
            refuseTube(ctx, seat, false);
    });
}

void BattleBrainsEngine::grantTube(MatchContext &ctx, int seat)
{
    m_rules.giveTube(seat);
    // Everyone sees the tube on that lane.
    BB_Data granted = game(Codes::GAME_REQUEST_BB_POWERUP_TUBE);
    granted.response = Codes::RESPONSE_OK;
    granted.position = seat;
    ctx.broadcast(encode(granted));
    // Each lane has its own timer id, kTubeTimer plus the seat, which onTimer turns back into the
    // seat.
    ctx.startTimer(kTubeTimer + seat, m_options.tubeMs);
}

void BattleBrainsEngine::refuseTube(MatchContext &ctx, int seat, bool showing)
{
    // The client shows the text as it comes, in the language the player reads.
    const bool persian = BattleBrainsQuestions::persian(ctx.language(seat));
    BB_Data refused = game(Codes::GAME_REQUEST_BB_POWERUP_TUBE);
    refused.response = Codes::RESPONSE_NOK;
    refused.message = showing ? (persian ? kTubeShowingTextFa : kTubeShowingText)
                              : (persian ? kTubeUnpaidTextFa : kTubeUnpaidText);
    ctx.sendTo(seat, encode(refused));
}

// Cancelling the timer matters when a wrong answer used the tube early: the old timer could
// otherwise cut short a tube bought later.
void BattleBrainsEngine::removeTube(MatchContext &ctx, int seat)
{
    m_rules.takeTube(seat);
    ctx.cancelTimer(kTubeTimer + seat);
    BB_Data d = game(Codes::GAME_REQUEST_BB_POWERUP_REMOVE_TUBE);
    d.position = seat;
    ctx.broadcast(encode(d));
}

void BattleBrainsEngine::onTimer(MatchContext &ctx, int timerId)
{
    const int seat = timerId - kTubeTimer;
    if (!m_over && m_rules.tube(seat))
        removeTube(ctx, seat);
}

void BattleBrainsEngine::scheduleBot(MatchContext &ctx, int seat, bool first)
{
    BotState &bot = m_bots[seat];
    const BattleBrainsBot::Random random = [&ctx](quint32 bound) { return ctx.random(bound); };
    // Drawn once per seat and kept, so the bot holds one pace for the whole match, even if a
    // player returns and leaves again.
    if (!bot.paced) {
        bot.pace = BattleBrainsBot::drawPace(m_options.bots, ctx.botStrength(seat), random);
        bot.paced = true;
    }
    ctx.scheduleBotMove(
        seat, BattleBrainsBot::delayMs(m_options.bots, bot.pace, current(seat), random, first));
}

void BattleBrainsEngine::botMove(MatchContext &ctx, int seat)
{
    // A move scheduled before a player took the seat back is dropped here and not rescheduled,
    // which ends the bot's chain of moves.
    if (m_over || !m_rules.validSeat(seat) || !ctx.isBot(seat))
        return;
    const BattleBrainsBot::Random random = [&ctx](quint32 bound) { return ctx.random(bound); };
    answer(ctx, seat, BattleBrainsBot::chooseAnswer(current(seat), m_bots[seat].pace, random));
    // The answer just given may have ended the match.
    if (!m_over)
        scheduleBot(ctx, seat, false);
}

void BattleBrainsEngine::onSeatTakenByBot(MatchContext &ctx, int seat)
{
    // The bot answers on from the question the player was given.
    if (!m_over && m_rules.validSeat(seat))
        scheduleBot(ctx, seat, true);
}

QVector<int> BattleBrainsEngine::ranks(int winnerSeat) const
{
    QVector<double> lanes;
    for (int s = 0; s < m_rules.seats(); ++s)
        lanes.append(m_rules.progress(s));
    return ranksBy(winnerSeat, lanes);
}

} // namespace lumeno::server

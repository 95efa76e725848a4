/*
 * Runs one match as a state machine driven by timers, player messages and bot moves. Starting
 * fixes the languages and draws the questions; the phase then goes through Revealing, Answering
 * and Showing and back to Revealing, until the drawn questions run out and it becomes Over.
 * Players and bots meet in choose(), which hands the choice to the rules object and may close the
 * question early. Timers and choices are checked against the phase, so a late one changes nothing.
 * m_asked has to be filled for a question before bots, results or the power-up use it.
 */
#include "QuizWarsEngine.h"

#include "QuestionStats.h"

#include "ServerOptions.h"
#include "protocol/Codes.h"
#include "protocol/GameCatalogue.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/QW_Data.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>
#include <random>

namespace lumeno::server {

namespace {

const GameInfo &catalogueRow()
{
    return GameCatalogue::kGames[GameCatalogue::indexOf(WireNames::GAME_NAME_QUIZWARS)];
}

QW_Data game(int gameRequest)
{
    QW_Data d;
    d.gameRequest = gameRequest;
    return d;
}

QByteArray encode(const QW_Data &d)
{
    return JsonHelper::GetUtf8(d).value_or(QByteArray());
}

// The server's own texts, in the languages of the bank.
QString text(const QString &language, const char *english, const char *persian)
{
    return language == QLatin1String("FA") ? QString::fromUtf8(persian) : QString::fromUtf8(english);
}

} // namespace

// The per-seat vectors are sized from m_rules, so m_rules has to stay declared before them in the
// class.
QuizWarsEngine::QuizWarsEngine(Options options)
    : m_options(std::move(options))
    , m_rules(catalogueRow().seats)
    , m_languages(m_rules.seats())
    , m_asked(m_rules.seats())
    , m_removed(m_rules.seats())
    , m_bots(m_rules.seats())
{
    m_options.questions = qMax(1, m_options.questions);
}

void QuizWarsEngine::registerWith(ServerOptions &server, Options options)
{
    bool ok = false;
    const int questions = qEnvironmentVariableIntValue("LUMENO_QUIZWARS_QUESTIONS", &ok);
    // An unset, unparsable, zero or negative value leaves the number from `options`; a larger one
    // is capped at 100.
    if (ok && questions > 0)
        options.questions = qMin(questions, 100);
    // The lambda keeps its own copy of the options, but the bank and stats pointers in it are
    // shared by the engines it makes and must outlive them.
    server.engines.insert(
        catalogueRow().keyString(), [options] { return std::make_unique<QuizWarsEngine>(options); });
    // How hard the questions are outlives the process.
    server.keptData.append((options.stats ? *options.stats : QuestionStats::shared()).kept());
}

int QuizWarsEngine::seatCount() const
{
    return catalogueRow().seats;
}

int QuizWarsEngine::playingState() const
{
    return catalogueRow().playingState;
}

const QuestionBank &QuizWarsEngine::bank() const
{
    return m_options.bank ? *m_options.bank : QuestionBank::builtIn();
}

void QuizWarsEngine::configure(const ServerOptions &s)
{
    // Replaces the price given at registration; fillSettings and removeOptions both read this
    // field, so the price shown is the price charged.
    m_options.removePrice = s.quizWarsRemovePrice;
}

void QuizWarsEngine::fillSettings(GameSettings &settings)
{
    settings.powerUpPrice = QMap<QString, int> { { kRemovePriceKey, m_options.removePrice } };
}

void QuizWarsEngine::start(MatchContext &ctx)
{
    // A second start is ignored, because the first one moves the phase on to Revealing or Over
    // through next().
    if (m_phase != Phase::Waiting)
        return;
    for (int seat = 0; seat < m_rules.seats(); ++seat) {
        // Every seat is asked in the language its client speaks; bots, and a language the
        // bank does not have, in English.
        m_languages[seat] = ctx.language(seat).toUpper();
        if (m_languages[seat].isEmpty() || bank().size(m_languages[seat]) == 0)
            m_languages[seat] = QStringLiteral("EN");
    }
    drawQuestions(ctx);
    // next() increments before it looks, so -1 makes the first question index 0.
    m_question = -1;
    next(ctx);
}

void QuizWarsEngine::drawQuestions(MatchContext &ctx)
{
    // One draw for the match: every seat is asked the same question with its options in the
    // same order, whatever language it reads them in, so the board, the bots' choices and the
    // points agree for everyone. No question is asked twice.
    const quint32 seed
        = m_options.seed ? m_options.seed : (ctx.random(0x7fffffff) ^ QRandomGenerator::global()->generate());
    // One generator shuffles both the questions and their options, so a fixed non-zero seed
    // repeats the whole draw for the same bank size.
    std::mt19937 generator(seed);
    const int available = bank().sharedSize();
    QList<int> indices(available);
    std::iota(indices.begin(), indices.end(), 0);
    std::shuffle(indices.begin(), indices.end(), generator);
    m_draw.clear();
    for (int i = 0; i < qMin(available, m_options.questions); ++i) {
        std::array<int, 4> order = { 0, 1, 2, 3 };
        std::shuffle(order.begin(), order.end(), generator);
        m_draw.append({ indices[i], order });
    }
    // A match is as long as the bank allows.
    m_options.questions = qMin(m_options.questions, int(m_draw.size()));
}

void QuizWarsEngine::next(MatchContext &ctx)
{
    ++m_question;
    // With an empty draw the count is 0, and the match finishes here on the first call.
    if (m_question >= m_options.questions) {
        m_phase = Phase::Over;
        const int winner = m_rules.winner();
        // The rules report a full tie as -1, which has to be turned into the draw code the lobby
        // expects.
        ctx.finish(winner >= 0 ? winner : Codes::WINNER_DRAW);
        return;
    }
    showOptions(ctx);
}

void QuizWarsEngine::showOptions(MatchContext &ctx)
{
    m_rules.beginQuestion();
    m_phase = Phase::Revealing;
    // Until the text is shown, choices are timed against the moment it is due: one made 1000 ms
    // into a 3000 ms reveal reaches the rules as -2000.
    m_openedAt = ctx.nowMs() + m_options.revealMs;
    for (int seat = 0; seat < m_rules.seats(); ++seat) {
        m_removed[seat].clear();
        const auto &[index, order] = m_draw.at(m_question);
        Asked &a = m_asked[seat];
        // The same index serves each language because the draw covers only the bank's shared size.
        a.question = &bank().questions(m_languages[seat]).at(index);
        a.order = order;
        // The bank's option 0 is the right one. With order { 2, 0, 3, 1 } it is found at position
        // 1, so the right option as shown is 2.
        a.right = int(std::find(order.begin(), order.end(), 0) - order.begin()) + 1;
        // Only the sending is skipped. The seat's entry above is needed even if nobody listens,
        // since bots choose by it and closeQuestion scores by it.
        if (!ctx.listens(seat))
            continue;
        QW_Data d = game(Codes::GAME_REQUEST_QW_SHOW_OPTIONS);
        Question &q = d.question.emplace();
        q.option1 = a.option(0);
        q.option2 = a.option(1);
        q.option3 = a.option(2);
        q.option4 = a.option(3);
        ctx.sendTo(seat, encode(d));
    }
    ctx.startTimer(kRevealTimer, m_options.revealMs);
}

void QuizWarsEngine::showQuestion(MatchContext &ctx)
{
    m_phase = Phase::Answering;
    // Timing restarts from the moment the text really goes out, in place of the estimate made when
    // the options were shown.
    m_openedAt = ctx.nowMs();
    for (int seat = 0; seat < m_rules.seats(); ++seat) {
        if (ctx.isBot(seat))
            scheduleBot(ctx, seat);
        if (!ctx.listens(seat))
            continue;
        QW_Data d = game(Codes::GAME_REQUEST_QW_SET_QUESTION);
        Question &q = d.question.emplace();
        q.questionText = m_asked[seat].question->text;
        q.providerName = m_asked[seat].question->designer;
        ctx.sendTo(seat, encode(d));
    }
    ctx.startTimer(kAnswerTimer, m_options.answerMs);
}

void QuizWarsEngine::onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body)
{
    if (!m_rules.validSeat(seat) || ctx.isBot(seat))
        return;
    std::optional<QW_Data> msg;
    try {
        msg = JsonHelper::GetObject<QW_Data>(body);
    } catch (const JsonError &) {
        // A body that cannot be parsed is dropped without a reply, and the match goes on.
        return;
    }
    if (!msg)
        return;
    switch (msg->gameRequest) {
    case Codes::GAME_REQUEST_QW_SET_CHOICE:
        if (msg->question)
            choose(ctx, seat, msg->question->answer);
        return;
    case Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS:
        removeOptions(ctx, seat);
        return;
    default:
        return;
    }
}

void QuizWarsEngine::choose(MatchContext &ctx, int seat, int option)
{
    // The options can be chosen as soon as they are on screen, until the question closes.
    if (!questionOpen())
        return;
    // Refused and unchanged choices stop here, so nothing is broadcast for them and they cannot
    // close the question.
    if (m_rules.choose(seat, option, ctx.nowMs() - m_openedAt) != QuizWarsRules::Choose::Placed)
        return;
    syncChoices(ctx);
    if (m_rules.everyoneChose())
        closeQuestion(ctx);
}

void QuizWarsEngine::syncChoices(MatchContext &ctx)
{
    QW_Data d = game(Codes::GAME_REQUEST_QW_SYNC_CHOICES);
    QList<QW_Choice> &choices = d.choices.emplace();
    // The whole list is sent, not just the new choice, because a changed mind also empties a spot
    // held before.
    for (int seat : m_rules.choosers()) {
        const QuizWarsRules::Choice &c = m_rules.choice(seat);
        choices.append(QW_Choice { seat, c.option, c.spot });
    }
    ctx.broadcast(encode(d));
}

void QuizWarsEngine::closeQuestion(MatchContext &ctx)
{
    // The last choice may come during the reveal or during the answering time, so either timer can
    // still be running.
    ctx.cancelTimer(kRevealTimer);
    ctx.cancelTimer(kAnswerTimer);
    m_phase = Phase::Showing;
    QVector<int> right(m_rules.seats());
    for (int seat = 0; seat < m_rules.seats(); ++seat)
        right[seat] = m_asked[seat].right;
    // Must run before the scores are read below, as it adds this question's points to them.
    m_rules.close(right);
    for (int seat = 0; seat < m_rules.seats(); ++seat) {
        // Seats nobody listens on are also left out of the statistics. A listening person who
        // chose nothing has option 0, which never equals a right option of 1 to 4, and is recorded
        // as a wrong answer.
        if (!ctx.listens(seat))
            continue;
        // How people fare with the question tells the bots how hard it is.
        if (m_asked[seat].question && !ctx.isBot(seat))
            stats().record(m_asked[seat].question->text, m_rules.choice(seat).option == right[seat]);
        QW_Data d = game(Codes::GAME_REQUEST_QW_BROADCAST_RESULT);
        d.scores = QList<int>(m_rules.scores().begin(), m_rules.scores().end());
        d.question.emplace().answer = right[seat];
        ctx.sendTo(seat, encode(d));
    }
    ctx.startTimer(kNextTimer, m_options.resultMs);
}

void QuizWarsEngine::onTimer(MatchContext &ctx, int timerId)
{
    switch (timerId) {
    case kRevealTimer:
        if (m_phase == Phase::Revealing)
            showQuestion(ctx);
        return;
    case kAnswerTimer:
        if (m_phase == Phase::Answering)
            closeQuestion(ctx); // whoever has not chosen scores nothing
        return;
    case kNextTimer:
        if (m_phase == Phase::Showing)
            next(ctx);
        return;
    default:
        return;
    }
}

void QuizWarsEngine::removeOptions(MatchContext &ctx, int seat)
{
    const QString &language = m_languages[seat];
    if (!questionOpen()) {
        answerRemoval(ctx, seat,
            text(language, "Wait for the next question's options.",
                "منتظر گزینه‌های سؤال بعدی بمان."));
        return;
    }
    // The pending set matters while the store is still working: m_removed is empty then, and a
    // second request would be charged again.
    if (!m_removed[seat].isEmpty() || m_removePending.contains(seat)) {
        answerRemoval(ctx, seat,
            text(language, "You have already removed two options of this question.",
                "برای این سؤال قبلاً دو گزینه را حذف کرده‌ای."));
        return;
    }
    if (m_options.removePrice <= 0) {
        grantRemoval(ctx, seat);
        return;
    }
    // Kept by value so that the callback can tell whether the match has moved on to another
    // question.
    const int question = m_question;
    m_removePending.insert(seat);
    // The callback holds this engine and ctx by reference, so both must still exist when the store
    // answers.
    ctx.spendCoins(seat, m_options.removePrice, [this, &ctx, seat, question](bool paid) {
        m_removePending.remove(seat);
        const QString &language = m_languages[seat];
        if (!paid) {
            answerRemoval(ctx, seat,
                text(language, "You do not have enough coins for this power-up.",
                    "برای این قدرت سکهٔ کافی نداری."));
            return;
        }
        // Both tests are needed: the same question may be closed and showing its result, or a
        // later one may already be open.
        if (question != m_question || !questionOpen()) {
            // The question closed while the store took the coins: they come back.
            ctx.refundCoins(seat, m_options.removePrice);
            answerRemoval(ctx, seat,
                text(language, "The question closed before the options could be removed.",
                    "سؤال پیش از حذف گزینه‌ها تمام شد."));
            return;
        }
        grantRemoval(ctx, seat);
    });
}

void QuizWarsEngine::grantRemoval(MatchContext &ctx, int seat)
{
    // Two of the three wrong options, for this player only.
    QList<int> wrong;
    for (int k = 0; k < 4; ++k) {
        if (k + 1 != m_asked[seat].right)
            wrong.append(k);
    }
    // Positions count from 0 while `right` counts from 1. With right = 2 the wrong ones are { 0,
    // 2, 3 }; a draw of 1 spares position 2, and { 0, 3 } are removed.
    wrong.removeAt(int(ctx.random(quint32(wrong.size()))));
    // Also marks the power-up as used until showOptions clears it for the next question.
    m_removed[seat] = wrong;
    QW_Data answer = game(Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS);
    answer.response = Codes::RESPONSE_OK;
    answer.removeOptions = wrong;
    ctx.sendTo(seat, encode(answer));
}

void QuizWarsEngine::answerRemoval(MatchContext &ctx, int seat, const QString &message)
{
    QW_Data answer = game(Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS);
    answer.response = Codes::RESPONSE_NOK;
    answer.message = message;
    ctx.sendTo(seat, encode(answer));
}

void QuizWarsEngine::scheduleBot(MatchContext &ctx, int seat)
{
    BotState &bot = m_bots[seat];
    const QuizWarsBot::Random random = [&ctx](quint32 bound) { return ctx.random(bound); };
    // The persona is drawn at the seat's first bot move and kept for the match, even if the seat
    // is handed back and taken again.
    if (!bot.drawn) {
        bot.persona = QuizWarsBot::personaFor(m_options.bots, ctx.botStrength(seat), random);
        bot.drawn = true;
    }
    ++bot.pending;
    ctx.scheduleBotMove(seat, QuizWarsBot::delayMs(bot.persona, easiness(seat), random));
}

void QuizWarsEngine::botMove(MatchContext &ctx, int seat)
{
    if (!m_rules.validSeat(seat) || !ctx.isBot(seat))
        return;
    BotState &bot = m_bots[seat];
    // Only the latest move asked for counts; one left over from an earlier question or an
    // earlier takeover is dropped.
    bot.pending = qMax(0, bot.pending - 1);
    // With two moves in hand, the first call lowers the count to 1 and stops here; the second
    // reaches 0 and may play. A choice already on the seat is left as it is.
    if (bot.pending > 0 || !questionOpen() || m_rules.hasChosen(seat))
        return;
    const QuizWarsBot::Random random = [&ctx](quint32 bound) { return ctx.random(bound); };
    choose(ctx, seat, QuizWarsBot::choose(bot.persona, m_asked[seat].right, easiness(seat), random));
}

QuestionStats &QuizWarsEngine::stats() const
{
    return m_options.stats ? *m_options.stats : QuestionStats::shared();
}

double QuizWarsEngine::easiness(int seat) const
{
    const BankQuestion *q = m_asked[seat].question;
    // Before the first question is shown there is no text to look up, so the prior stands in.
    return q ? stats().easiness(q->text) : QuestionStats::kPriorEasiness;
}

void QuizWarsEngine::onSeatHandedBack(MatchContext &, int seat)
{
    // The moves the bot still had in hand are its no more.
    if (m_rules.validSeat(seat))
        m_bots[seat].pending = 0;
}

// A seat taken during the reveal gets another move from showQuestion. If the first has not been
// played by then, botMove drops it and acts on the second; if it has, the second finds a choice
// already made.
void QuizWarsEngine::onSeatTakenByBot(MatchContext &ctx, int seat)
{
    // The bot answers the open question in the player's place, unless the player already did.
    if (m_rules.validSeat(seat) && questionOpen() && !m_rules.hasChosen(seat))
        scheduleBot(ctx, seat);
}

QVector<int> QuizWarsEngine::ranks(int winnerSeat) const
{
    QVector<double> points;
    for (int s = 0; s < m_rules.seats(); ++s)
        points.append(m_rules.score(s));
    // The winner is passed separately because equal points can still be decided by right answers
    // or time, which the points alone do not show.
    return ranksBy(winnerSeat, points);
}

} // namespace lumeno::server

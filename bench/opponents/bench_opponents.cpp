// Opponents at the player's level. For every game, simulated people of three levels (a
// beginner, an average player, a strong one) each play 50 matches against the game's bots
// through the real engine on a virtual clock. Before every match the bots' dial is set from the
// person's rating as the lobby sets it (botlevel::tableStrength), and after it the person's
// rating is updated from the order the match produced (rateMatch). Reported per level: the share
// of matches 21 to 50 the person won, averaged over many simulated people, the share of people
// whose 30 matches fall between 35 % and 65 %, the rating the level settles at, and the score
// the rating sees (the share of the bots the person finished ahead of, a level one counting
// half: at a table of four, winning every other match comes with a score near three quarters,
// and an even score with a quarter of the wins). A table of more than two counts as won only
// when the person finishes first. Beside each
// figure the same people against today's fixed bots: for Tap Fast, Battle Brains and Quiz Wars
// the engine with the fixed bot style it had, for Mensch the bot's fixed choice (the dial at
// full strength), and for Connect Four and Dots and Boxes the earlier bot's choice function on
// the game's rules.
//
// Options: --people N (simulated people per level, default 20)  --matches N (default 50)
//          --game KEY (one game only)  --seed N
//          --dial X (every bot at this dial, whatever the rating: where a level stands against
//          bots of one strength, for setting a game's handicap)

#include "../common/Metrics.h"
#include "BattleBrainsEngine.h"
#include "ConnectFourBot.h"
#include "ConnectFourEngine.h"
#include "DotsAndBoxesBot.h"
#include "DotsAndBoxesEngine.h"
#include "MenschBot.h"
#include "MenschEngine.h"
#include "QuestionStats.h"
#include "QuizWarsEngine.h"
#include "TapFastEngine.h"
#include "protocol/Codes.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/BB_Data.h"
#include "protocol/records/C4_data.h"
#include "protocol/records/DB_Data.h"
#include "protocol/records/MenschClass.h"
#include "protocol/records/QW_Data.h"
#include "protocol/records/TF_Data.h"
#include "rating/BotLevel.h"
#include "rating/MatchRatings.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>

using namespace lumeno;
using namespace lumeno::server;

namespace {

// ---- the virtual match ---------------------------------------------------------------------

// A match context on a virtual clock: seat 0 is the simulated person, every other seat a bot at
// one dial. Bot moves, engine timers and the person's own actions are events in time order.
class SimContext : public MatchContext
{
public:
    SimContext(int seats, double strength, double personStrength, quint32 seed)
        : rng(seed)
        , m_seats(seats)
        , m_strength(strength)
        , m_personStrength(personStrength)
    {
    }

    int seatCount() const override { return m_seats; }
    bool isBot(int seat) const override { return seat != 0; }
    int playerId(int seat) const override { return 100 + seat; }
    QString gamerTag(int seat) const override { return QStringLiteral("p%1").arg(seat); }
    QString language(int seat) const override { return seat == 0 ? QStringLiteral("EN") : QString(); }
    void sendTo(int, const QByteArray &) override { }
    void broadcast(const QByteArray &) override { }
    void startTimer(int id, int ms) override
    {
        const int generation = ++m_timerGeneration[id];
        at(ms, [this, id, generation] {
            if (m_timerGeneration.value(id) == generation && engine)
                engine->onTimer(*this, id);
        });
    }
    void cancelTimer(int id) override { ++m_timerGeneration[id]; }
    void scheduleBotMove(int seat, int ms) override
    {
        at(ms < 0 ? 800 : ms, [this, seat] {
            if (engine && !over())
                engine->botMove(*this, seat);
        });
    }
    void finish(int winner) override
    {
        if (!over())
            m_winner = winner;
    }
    // The engine plays for the person when their turn runs out; it does so at their own level.
    double botStrength(int seat) const override { return seat == 0 ? m_personStrength : m_strength; }
    quint32 random(quint32 bound) override { return bound ? quint32(rng() % bound) : 0u; }
    qint64 nowMs() const override { return m_now; }

    void at(int ms, std::function<void()> what) { m_events.emplace(m_now + qMax(0, ms), std::move(what)); }
    bool over() const { return m_winner != kRunning; }
    int winner() const { return m_winner; }

    // Runs the match to its end; `react` is called after every event (the person looks at the
    // board). Returns false when it did not end within the limit.
    bool run(const std::function<void()> &react, qint64 limitMs = 3600000)
    {
        engine->start(*this);
        react();
        while (!over() && !m_events.empty() && m_events.begin()->first <= limitMs) {
            auto it = m_events.begin();
            m_now = it->first;
            const std::function<void()> what = std::move(it->second);
            m_events.erase(it);
            what();
            if (!over())
                react();
        }
        return over();
    }

    GameEngine *engine = nullptr;
    std::mt19937 rng;

private:
    static constexpr int kRunning = -1000;
    int m_seats;
    double m_strength;
    double m_personStrength;
    qint64 m_now = 0;
    int m_winner = kRunning;
    std::multimap<qint64, std::function<void()>> m_events;
    QHash<int, int> m_timerGeneration;
};

template <class Record> QByteArray body(const Record &r)
{
    return JsonHelper::GetUtf8(r).value_or(QByteArray());
}

double lognormalMs(std::mt19937 &rng, double medianMs, double sigma)
{
    std::normal_distribution<double> n(0.0, sigma);
    return medianMs * std::exp(n(rng));
}

bool chance(std::mt19937 &rng, double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p;
}

// ---- the simulated people of each game -------------------------------------------------------

// One level of person for one game: plays seat 0 of a match on `ctx` (scheduling its actions
// as events) and is told after every event to look at the board.
struct Person
{
    virtual ~Person() = default;
    virtual void react(SimContext &ctx) = 0;
};

// Tap Fast: people's finding times on the shuffled 5×5 board, at three speeds (medians of
// 1.9, 1.4 and 0.85 s a number: a 48 s, 35 s and 21 s board), a wrong tap now and then, and
// numbers found before a reset found again quicker.
struct TapFastPerson : Person
{
    double medianMs;
    double mistake;
    TapFastEngine *engine;
    bool pending = false;
    int known = 0;
    TapFastPerson(double m, double e, TapFastEngine *g)
        : medianMs(m)
        , mistake(e)
        , engine(g)
    {
    }
    void react(SimContext &ctx) override
    {
        if (pending)
            return;
        pending = true;
        const int next = engine->rules().next(0);
        double ms = lognormalMs(ctx.rng, medianMs, 0.4);
        if (next <= known)
            ms *= 0.4;
        if (next == 1 && known == 0)
            ms += 900;
        ctx.at(int(ms), [this, &ctx] {
            pending = false;
            const int next = engine->rules().next(0);
            TF_Data d;
            d.gameRequest = Codes::GAME_REQUEST_TF_TAP_NUMBER;
            d.fillWith = chance(ctx.rng, mistake) ? (next % 25) + 1 : next;
            engine->onPlayerMessage(ctx, 0, body(d));
            known = qMax(known, engine->rules().progress(0));
        });
    }
};

// Connect Four: the earlier bot's sound habits (win, block, do not hand over a win, keep to the
// centre) with a share of careless discs dropped anywhere: 35 % for a beginner, 12 % for an
// average player, none for a strong one, who also reads two more discs ahead.
int personColumn(const ConnectFourRules &rules, int seat, double careless, bool readsAhead, std::mt19937 &rng)
{
    const QList<int> playable = rules.playableColumns();
    if (chance(rng, careless))
        return playable[int(rng() % playable.size())];
    const auto random = [&rng](quint32 b) { return b ? quint32(rng() % b) : 0u; };
    if (readsAhead)
        return ConnectFourBot::chooseColumn(rules, seat, 0.6, random);
    return ConnectFourBot::chooseColumn(rules, seat, random);
}

struct ConnectFourPerson : Person
{
    double careless;
    bool readsAhead;
    ConnectFourEngine *engine;
    bool pending = false;
    ConnectFourPerson(double c, bool r, ConnectFourEngine *g)
        : careless(c)
        , readsAhead(r)
        , engine(g)
    {
    }
    void react(SimContext &ctx) override
    {
        if (pending || engine->over() || engine->rules().currentTurn() != 0)
            return;
        pending = true;
        ctx.at(int(lognormalMs(ctx.rng, 3000, 0.4)), [this, &ctx] {
            pending = false;
            if (engine->over() || engine->rules().currentTurn() != 0)
                return;
            C4_data d;
            d.gameRequest = Codes::GAME_REQUEST_C4_FILL_COLUMN;
            d.fillColumn = personColumn(engine->rules(), 0, careless, readsAhead, ctx.rng);
            engine->onPlayerMessage(ctx, 0, body(d));
        });
    }
};

// Dots and Boxes: the earlier bot's habits (take, play safe, give the least) with a share of
// careless lines: 35 % for a beginner, 12 % for an average player, 3 % for a strong one.
Cell personLine(const DotsAndBoxesRules &rules, double careless, std::mt19937 &rng)
{
    const QList<Cell> free = rules.freeLines();
    if (chance(rng, careless))
        return free[int(rng() % free.size())];
    return DotsAndBoxesBot::chooseLine(rules, [&rng](quint32 b) { return b ? quint32(rng() % b) : 0u; });
}

struct DotsAndBoxesPerson : Person
{
    double careless;
    DotsAndBoxesEngine *engine;
    bool pending = false;
    DotsAndBoxesPerson(double c, DotsAndBoxesEngine *g)
        : careless(c)
        , engine(g)
    {
    }
    void react(SimContext &ctx) override
    {
        if (pending || engine->rules().finished() || engine->rules().currentTurn() != 0)
            return;
        pending = true;
        ctx.at(int(lognormalMs(ctx.rng, 2500, 0.4)), [this, &ctx] {
            pending = false;
            if (engine->rules().finished() || engine->rules().currentTurn() != 0)
                return;
            const Cell c = personLine(engine->rules(), careless, ctx.rng);
            DB_Data d;
            d.gameRequest = Codes::GAME_REQUEST_DB_FILL_LINE;
            d.fillRow = c.row;
            d.fillColumn = c.column;
            engine->onPlayerMessage(ctx, 0, body(d));
        });
    }
};

// Mensch: the person rolls, chooses a pawn and watches its path, as the page lets them. A
// beginner moves any pawn the roll allows without weighing the choice; an average player takes
// a capture when the roll offers one and otherwise moves any pawn; a
// strong player weighs every choice as the bot's strong end does (a capture, leaving home, a
// safe landing, the pawn furthest on). The people choose by their own habits, never by the
// bots' dial, so the bots are measured against people and not against themselves.
MenschRules::Move personMove(const MenschRules &rules, const QList<MenschRules::Move> &moves, int level,
    std::mt19937 &rng)
{
    const auto any = [&rng](const QList<const MenschRules::Move *> &from) { return *from[int(rng() % from.size())]; };
    QList<const MenschRules::Move *> all, captures;
    for (const MenschRules::Move &m : moves) {
        all.append(&m);
        if (m.captured)
            captures.append(&m);
    }
    if (level >= 2)
        return MenschBot::choose(rules, moves);
    if (level == 1 && !captures.isEmpty())
        return any(captures);
    return any(all);
}

struct MenschPerson : Person
{
    int level;
    MenschEngine *engine;
    bool pending = false;
    MenschPerson(int l, MenschEngine *g)
        : level(l)
        , engine(g)
    {
    }
    void react(SimContext &ctx) override
    {
        const MenschEngine::Phase phase = engine->phase();
        if (pending || engine->currentTurn() != 0
            || (phase != MenschEngine::WaitingForRoll && phase != MenschEngine::WaitingForMove
                && phase != MenschEngine::Animating))
            return;
        pending = true;
        const int ms = phase == MenschEngine::WaitingForMove ? int(lognormalMs(ctx.rng, 1500, 0.4)) : 600;
        ctx.at(ms, [this, &ctx, phase] {
            pending = false;
            if (engine->currentTurn() != 0 || engine->phase() != phase)
                return;
            MenschClass d;
            if (phase == MenschEngine::WaitingForRoll) {
                d.gameRequest = Codes::GAME_REQUEST_MCH_ROLL_DICE;
            } else if (phase == MenschEngine::WaitingForMove) {
                const QList<MenschRules::Move> moves = engine->rules().movesFor(0, engine->dice());
                if (moves.isEmpty())
                    return;
                d.gameRequest = Codes::GAME_REQUEST_MCH_MOVE_PAWN;
                d.pawn = engine->rules().place(personMove(engine->rules(), moves, level, ctx.rng).pawn);
            } else {
                d.gameRequest = Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED;
            }
            engine->onPlayerMessage(ctx, 0, body(d));
        });
    }
};

// Battle Brains: answer times and mistakes of people at three levels (medians of 4.2, 2.8 and
// 1.9 s a question; 12 %, 6 % and 2.5 % wrong).
struct BattleBrainsPerson : Person
{
    double medianMs;
    double mistake;
    BattleBrainsEngine *engine;
    bool pending = false;
    BattleBrainsPerson(double m, double e, BattleBrainsEngine *g)
        : medianMs(m)
        , mistake(e)
        , engine(g)
    {
    }
    void react(SimContext &ctx) override
    {
        if (pending)
            return;
        pending = true;
        ctx.at(int(lognormalMs(ctx.rng, medianMs, 0.35)), [this, &ctx] {
            pending = false;
            const BattleBrainsQuestions::Problem &p = engine->current(0);
            BB_Data d;
            d.gameRequest = Codes::GAME_REQUEST_BB_TAP_NUMBER;
            d.question.emplace().answer = chance(ctx.rng, mistake) ? p.wrong : p.right;
            engine->onPlayerMessage(ctx, 0, body(d));
        });
    }
};

// Quiz Wars: people who know 40 %, 60 % and 80 % of the answers (guessing the rest) and answer
// after 5.5, 4 and 2.8 s.
struct QuizWarsPerson : Person
{
    double knows;
    double medianMs;
    QuizWarsEngine *engine;
    int answered = -1;
    QuizWarsPerson(double k, double m, QuizWarsEngine *g)
        : knows(k)
        , medianMs(m)
        , engine(g)
    {
    }
    void react(SimContext &ctx) override
    {
        if (engine->phase() != QuizWarsEngine::Phase::Answering || answered == engine->questionIndex())
            return;
        answered = engine->questionIndex();
        ctx.at(int(lognormalMs(ctx.rng, medianMs, 0.35)), [this, &ctx] {
            if (engine->phase() != QuizWarsEngine::Phase::Answering)
                return;
            const int right = engine->asked(0).right;
            QW_Data d;
            d.gameRequest = Codes::GAME_REQUEST_QW_SET_CHOICE;
            d.question.emplace().answer = chance(ctx.rng, knows) ? right : 1 + int(ctx.rng() % 4);
            engine->onPlayerMessage(ctx, 0, body(d));
        });
    }
};

// ---- one game ------------------------------------------------------------------------------

struct Level
{
    const char *name;
    double a; // the level's parameters, per game
    double b;
    double c;
};

struct Outcome
{
    int won = 0; // of matches 21 .. 50
    int drawn = 0;
    double score = 0.0; // of matches 21 .. 50: the bots finished behind, a level one a half
    double settledRating = 0.0; // mean over the last ten matches
};

// Plays one match and returns the person's rank (0 first) and whether they won. `fixed` plays
// against today's bots.
using MatchFn = std::function<std::pair<int, bool>(int seats, double strength, const Level &, bool fixed,
    quint32 seed, QVector<int> &ranks)>;

struct Game
{
    const char *key;
    const char *title;
    int seats;
    double handicap; // the engine's botHandicap()
    Level levels[3];
    MatchFn play;
};

// --dial: every bot at this dial instead of the table's (below 0: the table's).
double g_dial = -1.0;

Outcome playPerson(const Game &g, const Level &level, bool fixed, int matches, quint32 seed)
{
    glicko2::Rating rating;
    Outcome out;
    double lastTen = 0.0;
    for (int m = 0; m < matches; ++m) {
        const double strength = g_dial >= 0 ? g_dial : botlevel::tableStrength({ rating.rating }, g.seats, g.handicap);
        QVector<int> ranks;
        const auto [rank, won] = g.play(g.seats, strength, level, fixed, seed * 7919u + quint32(m), ranks);
        Q_UNUSED(rank)
        if (m >= 20 && won)
            ++out.won;
        if (m >= 20 && ranks.size() > 1) {
            double sc = 0;
            for (int s = 1; s < ranks.size(); ++s)
                sc += ranks[0] < ranks[s] ? 1.0 : ranks[0] == ranks[s] ? 0.5 : 0.0;
            out.score += sc / (ranks.size() - 1);
        }
        // Level with every other seat: a draw.
        if (m >= 20 && !ranks.isEmpty() && std::count(ranks.cbegin(), ranks.cend(), ranks[0]) == ranks.size())
            ++out.drawn;
        // The rating as the lobby writes it: the person against the bots at their dial.
        QList<RatedSeat> seats;
        for (int s = 0; s < ranks.size(); ++s) {
            RatedSeat r;
            r.rank = ranks[s];
            if (s == 0) {
                r.accountId = 1;
                r.rating = rating;
            } else {
                r.rating = { botlevel::ratingOf(strength), botlevel::kBotDeviation, glicko2::kInitialVolatility };
            }
            seats.append(r);
        }
        if (!fixed)
            rating = rateMatch(seats).first().rating;
        if (m >= matches - 10)
            lastTen += rating.rating;
    }
    out.settledRating = lastTen / 10.0;
    return out;
}

// Runs an engine match with `person` at seat 0.
template <class Engine, class MakePerson>
std::pair<int, bool> engineMatch(
    Engine &engine, int seats, double strength, double personStrength, quint32 seed, MakePerson make, QVector<int> &ranks)
{
    SimContext ctx(seats, strength, personStrength, seed);
    ctx.engine = &engine;
    std::unique_ptr<Person> person = make(&engine);
    const bool ended = ctx.run([&] { person->react(ctx); });
    const int winner = ended ? ctx.winner() : Codes::WINNER_DRAW;
    ranks = engine.ranks(winner);
    return { ranks.value(0), winner == 0 };
}

// Today's fixed bots, for the games whose engine no longer carries them: the earlier choice
// function played on the game's rules, the person choosing as in the engine runs.
std::pair<int, bool> connectFourToday(const Level &level, quint32 seed, QVector<int> &ranks)
{
    std::mt19937 rng(seed);
    ConnectFourRules rules;
    rules.setCurrentTurn(int(rng() % 2));
    const auto random = [&rng](quint32 b) { return b ? quint32(rng() % b) : 0u; };
    while (!rules.finished()) {
        const int seat = rules.currentTurn();
        const int c = seat == 0 ? personColumn(rules, 0, level.a, level.b > 0, rng)
                                : ConnectFourBot::chooseColumn(rules, 1, random);
        rules.drop(seat, c);
    }
    const int w = rules.winner();
    ranks = { w == 1 ? 1 : 0, w == 0 ? 1 : 0 };
    return { ranks[0], w == 0 };
}

std::pair<int, bool> dotsAndBoxesToday(const Level &level, quint32 seed, QVector<int> &ranks)
{
    std::mt19937 rng(seed);
    DotsAndBoxesRules rules(9);
    rules.setCurrentTurn(int(rng() % 2));
    const auto random = [&rng](quint32 b) { return b ? quint32(rng() % b) : 0u; };
    while (!rules.finished()) {
        const int seat = rules.currentTurn();
        const Cell c = seat == 0 ? personLine(rules, level.a, rng) : DotsAndBoxesBot::chooseLine(rules, random);
        rules.fillLine(seat, c.row, c.column);
    }
    const int w = rules.winner();
    ranks = { w == 1 ? 1 : 0, w == 0 ? 1 : 0 };
    return { ranks[0], w == 0 };
}

QList<Game> games(QuestionStats &stats)
{
    QList<Game> out;
    out.append({ "tap_fast", "Tap Fast", 4, TapFastEngine().botHandicap(),
        { { "beginner", 1900, 0.015, 0 }, { "average", 1400, 0.01, 0 }, { "strong", 850, 0.005, 0 } },
        [](int seats, double strength, const Level &l, bool fixed, quint32 seed, QVector<int> &ranks) {
            TapFastOptions o;
            o.seed = seed;
            if (fixed) {
                // Today's bots: 250 to 500 ms a tap, 5 to 30 wrong taps in a thousand.
                o.bots.weakestFindMs = o.bots.strongestFindMs = 360;
                o.bots.spread = 0.2;
                o.bots.weakestMistakePermille = o.bots.strongestMistakePermille = 17;
                o.bots.recallPercent = 100;
            }
            TapFastEngine engine(o);
            return engineMatch(engine, seats, strength, 0.5, seed,
                [&l](TapFastEngine *e) { return std::make_unique<TapFastPerson>(l.a, l.b, e); }, ranks);
        } });
    out.append({ "connect4", "Connect Four", 2, 1.0,
        { { "beginner", 0.35, 0, 0 }, { "average", 0.12, 0, 0 }, { "strong", 0.0, 1, 0 } },
        [](int seats, double strength, const Level &l, bool fixed, quint32 seed, QVector<int> &ranks) {
            if (fixed)
                return connectFourToday(l, seed, ranks);
            ConnectFourEngine engine;
            return engineMatch(engine, seats, strength, 0.5, seed,
                [&l](ConnectFourEngine *e) { return std::make_unique<ConnectFourPerson>(l.a, l.b > 0, e); },
                ranks);
        } });
    out.append({ "dots_and_boxes", "Dots and Boxes", 2, 1.0,
        { { "beginner", 0.35, 0, 0 }, { "average", 0.12, 0, 0 }, { "strong", 0.03, 0, 0 } },
        [](int seats, double strength, const Level &l, bool fixed, quint32 seed, QVector<int> &ranks) {
            if (fixed)
                return dotsAndBoxesToday(l, seed, ranks);
            DotsAndBoxesEngine engine;
            return engineMatch(engine, seats, strength, 0.5, seed,
                [&l](DotsAndBoxesEngine *e) { return std::make_unique<DotsAndBoxesPerson>(l.a, e); }, ranks);
        } });
    out.append({ "mensch", "Mensch", 4, MenschEngine().botHandicap(),
        { { "beginner", 0, 0, 0 }, { "average", 1, 0, 0 }, { "strong", 2, 0, 0 } },
        [](int seats, double strength, const Level &l, bool fixed, quint32 seed, QVector<int> &ranks) {
            MenschEngine engine;
            // Today's bots choose as the dial's strong end does.
            return engineMatch(engine, seats, fixed ? 1.0 : strength, 0.5, seed,
                [&l](MenschEngine *e) { return std::make_unique<MenschPerson>(int(l.a), e); }, ranks);
        } });
    out.append({ "battle_brains", "Battle Brains", 4, BattleBrainsEngine().botHandicap(),
        { { "beginner", 4200, 0.12, 0 }, { "average", 2800, 0.06, 0 }, { "strong", 1900, 0.025, 0 } },
        [](int seats, double strength, const Level &l, bool fixed, quint32 seed, QVector<int> &ranks) {
            BattleBrainsOptions o;
            o.seed = seed;
            if (fixed) {
                // Today's bots: 2 to 3.2 s a question, 15 to 70 mistakes in a thousand.
                o.bots.minThinkMs = 2000;
                o.bots.maxThinkMs = 3200;
                o.bots.minMistakePermille = 15;
                o.bots.maxMistakePermille = 70;
            }
            BattleBrainsEngine engine(o);
            return engineMatch(engine, seats, fixed ? 0.5 : strength, 0.5, seed,
                [&l](BattleBrainsEngine *e) { return std::make_unique<BattleBrainsPerson>(l.a, l.b, e); }, ranks);
        } });
    out.append({ "quiz_wars", "Quiz Wars", 4, QuizWarsEngine().botHandicap(),
        { { "beginner", 0.4, 5500, 0 }, { "average", 0.6, 4000, 0 }, { "strong", 0.8, 2800, 0 } },
        [&stats](int seats, double strength, const Level &l, bool fixed, quint32 seed, QVector<int> &ranks) {
            QuizWarsOptions o;
            o.seed = seed;
            o.stats = &stats;
            if (fixed) {
                // Today's bots: knowing 35 % to 85 % of the answers whatever the question, 1.5 to
                // 6 s to answer: on average as the middle of the dial with one knowledge for all.
                o.bots.weakestLogit = o.bots.strongestLogit = -0.3;
                o.bots.slowestDelayMs = o.bots.quickestDelayMs = 4200;
            }
            QuizWarsEngine engine(o);
            return engineMatch(engine, seats, fixed ? 0.5 : strength, 0.5, seed,
                [&l](QuizWarsEngine *e) { return std::make_unique<QuizWarsPerson>(l.a, l.b, e); }, ranks);
        } });
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption peopleOption("people", "Simulated people per level.", "N", "20");
    const QCommandLineOption matchesOption("matches", "Matches per person.", "N", "50");
    const QCommandLineOption gameOption("game", "One game only (its key).", "KEY");
    const QCommandLineOption seedOption("seed", "Seed of the runs.", "N", "1");
    const QCommandLineOption dialOption("dial", "Every bot at this dial (0..1) instead of the table's.", "X");
    parser.addOptions({ peopleOption, matchesOption, gameOption, seedOption, dialOption });
    parser.process(app);
    if (parser.isSet(dialOption))
        g_dial = qBound(0.0, parser.value(dialOption).toDouble(), 1.0);
    const int people = qMax(1, parser.value(peopleOption).toInt());
    const int matches = qMax(21, parser.value(matchesOption).toInt());
    const quint32 seed = parser.value(seedOption).toUInt();
    const int later = matches - 20;

    QuestionStats stats;
    std::printf("Simulated people against the bots: %d people per level, %d matches each; won: share of "
                "matches 21..%d won (mean over the people), in 35-65 %%: share of people whose matches 21..%d "
                "fall in that band; rating: where the level settles (mean of the last ten matches); score: share of "
                "the bots finished ahead of (a level one a half). A table of four is won by finishing first.\n\n",
        people, matches, matches, matches);
    std::printf("%-15s %-9s %8s %7s %11s %8s %7s   %14s %7s %17s %7s\n", "game", "level", "won", "drawn", "in 35-65 %",
        "rating", "score", "won (today)", "drawn", "in 35-65 % (today)", "score");
    for (const Game &g : games(stats)) {
        if (parser.isSet(gameOption) && parser.value(gameOption) != QLatin1String(g.key))
            continue;
        for (const Level &level : g.levels) {
            double won[2] = { 0, 0 }, drawn[2] = { 0, 0 }, score[2] = { 0, 0 }, rating = 0;
            int inBand[2] = { 0, 0 };
            for (int fixed = 0; fixed < 2; ++fixed) {
                for (int p = 0; p < people; ++p) {
                    const Outcome o = playPerson(g, level, fixed, matches, seed * 1000003u + quint32(p) * 101u);
                    const double share = double(o.won) / later;
                    won[fixed] += share;
                    drawn[fixed] += double(o.drawn) / later;
                    score[fixed] += o.score / later;
                    inBand[fixed] += share >= 0.35 && share <= 0.65 ? 1 : 0;
                    if (!fixed)
                        rating += o.settledRating;
                }
            }
            const double w = 100.0 * won[0] / people, wt = 100.0 * won[1] / people;
            const double band = 100.0 * inBand[0] / people, bandT = 100.0 * inBand[1] / people;
            rating /= people;
            const double d = 100.0 * drawn[0] / people, dt = 100.0 * drawn[1] / people;
            std::printf("%-15s %-9s %7.0f%% %6.0f%% %10.0f%% %8.0f %6.0f%%   %13.0f%% %6.0f%% %16.0f%% %6.0f%%\n", g.title, level.name,
                w, d, band, rating, 100.0 * score[0] / people, wt, dt, bandT, 100.0 * score[1] / people);
            std::fflush(stdout);
            const std::string key = std::string("opponents.") + g.key + "." + level.name;
            metric(key + ".won_pct", w);
            metric(key + ".in_band_pct", band);
            metric(key + ".rating", rating);
            metric(key + ".drawn_pct", d);
            metric(key + ".score_pct", 100.0 * score[0] / people);
            metric(key + ".today_score_pct", 100.0 * score[1] / people);
            metric(key + ".today_won_pct", wt);
            metric(key + ".today_drawn_pct", dt);
            metric(key + ".today_in_band_pct", bandT);
        }
    }
    return 0;
}

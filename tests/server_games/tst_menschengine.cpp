/*
 * Plays Mensch matches against the engine without a server or real time. The engine broadcasts
 * into SimMatch, which decodes the message, checks it and queues the scripted human's answer;
 * step() then moves the virtual clock to the next timer or queued event and hands that back to the
 * engine. The path of a move is also read through MenschMoveReader into page records, which must
 * then agree with the engine's pawns. A test sets seats and seed before engine.start(), then
 * either sends messages itself or lets step() and run() drive the match.
 */
#include "MenschEngine.h"
#include "games/mensch/MenschMoveReader.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/MenschClass.h"

#include <QTest>

#include <map>

using namespace lumeno;
using namespace lumeno::server;

namespace {

QByteArray wire(const MenschClass &m)
{
    return *JsonHelper::GetUtf8(m);
}

// A message that carries nothing but its request code, enough for a roll or a "finished".
QByteArray request(int gameRequest)
{
    MenschClass m;
    m.gameRequest = gameRequest;
    return wire(m);
}

// The pawn goes back as the roll listed it in movablePawns; a default one serves the tests that
// expect a refusal.
QByteArray pick(const PawnPositionClass &p)
{
    MenschClass m;
    m.gameRequest = Codes::GAME_REQUEST_MCH_MOVE_PAWN;
    m.pawn = p;
    return wire(m);
}

// A match on a virtual clock: engine timers, bot moves and the scripted humans' answers run in
// time order, and every broadcast is read back the way the page reads it.
class SimMatch : public MatchContext
{
public:
    MenschEngine engine;
    // The same options the engine was built with, because observe() works out from them how long a
    // path takes to draw.
    MenschOptions options;
    qint64 drawnAt = 0; // when the pages have drawn the last path, by the engine's own reckoning
    QList<bool> bots = { true, true, true, true };
    // Match time in milliseconds. It moves in step() alone, so messages sent by a test directly
    // take no time.
    qint64 now = 0;
    quint32 seed = 1;
    QList<MenschClass> messages;
    QList<int> winners; // every finish()
    int showWinner = 0;
    // Holds a broken expectation as text, as the checks run inside engine callbacks. run() stops
    // on it, and the test must look at it afterwards.
    QString fault;
    MenschMoveReader::Records records = MenschMoveReader::startRecords();
    int humanAnswerMs = 300;
    int turnsSeen = 0;
    int captures = 0;
    int passes = 0;

    explicit SimMatch(MenschOptions o = {})
        : engine(o)
        , options(o)
    {
    }

    int seatCount() const override { return int(bots.size()); }
    bool isBot(int seat) const override { return bots.value(seat); }
    int playerId(int seat) const override { return 700 + seat; }
    QString gamerTag(int seat) const override { return QStringLiteral("s%1").arg(seat); }
    void sendTo(int, const QByteArray &) override { }
    void broadcast(const QByteArray &body) override
    {
        const std::optional<MenschClass> m = JsonHelper::GetObject<MenschClass>(body);
        if (!m) {
            fault = QStringLiteral("undecodable broadcast");
            return;
        }
        messages.append(*m);
        observe(*m);
    }
    // One deadline per id: starting a running timer again replaces its deadline.
    void startTimer(int id, int ms) override { timers[id] = now + ms; }
    void cancelTimer(int id) override { timers.erase(id); }
    // The empty body marks a bot move. A negative delay counts as 0, so the clock can't run
    // backwards, and events due at the same time keep the order in which they were queued.
    void scheduleBotMove(int seat, int ms) override { pending.insert({ now + qMax(0, ms), { seat, {} } }); }
    void finish(int winner) override { winners.append(winner); }
    quint32 random(quint32 bound) override
    {
        // A linear congruential generator with unsigned wrap-around, so a seed replays the same
        // match. The result is taken from the upper bits because the low ones repeat after short
        // periods. A bound of 0 gives 0 instead of a division by zero.
        seed = seed * 1103515245u + 12345u;
        return bound ? (seed >> 16) % bound : 0;
    }
    qint64 nowMs() const override { return now; }

    // A human's message, delivered after `ms`.
    void answer(int seat, const QByteArray &body, int ms) { pending.insert({ now + ms, { seat, body } }); }
    void drop(int seat)
    {
        // The seat must count as a bot before the engine hears of it, since the engine may ask
        // isBot() or broadcast during the call. The human's queued answers are removed and queued
        // bot moves stay.
        bots[seat] = true;
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->second.seat == seat && !it->second.body.isEmpty())
                it = pending.erase(it);
            else
                ++it;
        }
        engine.onSeatTakenByBot(*this, seat);
    }

    // Runs the next event; false when nothing is left.
    bool step()
    {
        // Finds the earliest timer. With equal deadlines the lowest id wins, as the map is ordered
        // by id and the comparison is strict.
        qint64 due = std::numeric_limits<qint64>::max();
        int timer = -1;
        for (const auto &[id, at] : timers) {
            if (at < due) {
                due = at;
                timer = id;
            }
        }
        // A queued event goes first only if it is strictly earlier. With a timer and an answer
        // both due at 500, the timer runs and the answer comes too late for it.
        if (!pending.empty() && pending.begin()->first < due) {
            const auto it = pending.begin();
            now = it->first;
            // Copied and erased before the engine is called, because the call can queue new
            // events. A bot move for a human seat, or a human's message for a bot seat, is
            // discarded, yet still counts as a step.
            const Event e = it->second;
            pending.erase(it);
            if (e.body.isEmpty()) {
                if (isBot(e.seat))
                    engine.botMove(*this, e.seat);
            } else if (!isBot(e.seat)) {
                engine.onPlayerMessage(*this, e.seat, e.body);
            }
            return true;
        }
        if (timer < 0)
            return false;
        now = due;
        // Removed before the callback, so that the engine can start the same timer again from
        // inside it.
        timers.erase(timer);
        engine.onTimer(*this, timer);
        return true;
    }
    // Plays until the match ends, a fault shows or `limitMs` of match time passed.
    void run(qint64 limitMs = 4LL * 3600 * 1000)
    {
        // The limit is checked before a step, so the last event may lie beyond it. A match that
        // hits the limit leaves winners empty, which the callers check.
        while (winners.isEmpty() && fault.isEmpty() && now < limitMs && step()) { }
    }

    bool timerRunning(int id) const { return timers.count(id) > 0; }

private:
    struct Event
    {
        int seat;
        QByteArray body; // empty: a bot move
    };

    // Plays the page and the scripted humans. It runs inside broadcast(), in the middle of an
    // engine call, so answers are queued for later instead of being delivered at once.
    void observe(const MenschClass &m)
    {
        switch (m.gameRequest) {
        case Codes::GAME_REQUEST_GB_CHANGE_TURN:
            ++turnsSeen;
            if (!isBot(m.currentTurn))
                answer(m.currentTurn, request(Codes::GAME_REQUEST_MCH_ROLL_DICE), humanAnswerMs);
            return;
        // The landing time counts whole seconds of the roll: a rollFor of 2500 thrown at 10000
        // lands at 12000, and it is a fault if the last path is still being drawn then.
        case Codes::GAME_REQUEST_MCH_ROLL_DICE: {
            // The page matches the movable pawns once the dice has landed.
            if (now + m.rollFor / 1000 * 1000 < drawnAt)
                fault = QStringLiteral("a roll lands at %1 while a path is drawn until %2")
                            .arg(now)
                            .arg(drawnAt);
            // The seat is taken from the engine and not from the message, so the engine must still
            // have the roller on turn when it broadcasts.
            const int seat = engine.currentTurn();
            // A missing list counts as an empty one: nothing can move, and no human answer is
            // queued.
            passes += m.movablePawns.value_or(QList<PawnPositionClass>()).isEmpty() ? 1 : 0;
            if (!isBot(seat) && m.movablePawns && !m.movablePawns->isEmpty())
                answer(seat, pick(m.movablePawns->first()), m.rollFor + humanAnswerMs);
            return;
        }
        case Codes::GAME_REQUEST_MCH_MOVE_PAWN:
            if (now < drawnAt)
                fault = QStringLiteral("a path at %1 while the last is drawn until %2").arg(now).arg(drawnAt);
            // A path of n places takes n - 1 steps, and at least one: 5 places take 4 * moveStepMs
            // plus the margin. The check above needs the previous value, so this must come after
            // it.
            drawnAt = now
                + qMax<qint64>(1, m.pawnsMoves.value_or(QList<PawnPositionClass>()).size() - 1)
                    * options.moveStepMs
                + options.pathMarginMs;
            readBack(m);
            if (!isBot(engine.currentTurn()))
                // The page says so once it has drawn the whole path.
                answer(engine.currentTurn(), request(Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED),
                    int(drawnAt - now));
            return;
        case Codes::GAME_REQUEST_MCH_SHOW_WINNER:
            ++showWinner;
            return;
        default:
            return;
        }
    }

    // The page's reading of the path must leave its records where the engine's pawns are.
    void readBack(const MenschClass &m)
    {
        // Reads the path against the records as they stood before the move, then updates them pawn
        // by pawn. A moved pawn of another player than the path's first one is a capture. The
        // records carry over from move to move, so one misread path shows up as a mismatch.
        const QList<PawnPositionClass> path = m.pawnsMoves.value_or(QList<PawnPositionClass>());
        for (const MenschMoveReader::PawnMove &move : MenschMoveReader::read(records, path)) {
            records[move.player][move.index] = MenschMoveReader::recordAfter(move);
            captures += move.player != path.first().player ? 1 : 0;
        }
        const MenschRules &rules = engine.rules();
        QSet<int> squares;
        for (int p = 0; p < 4; ++p) {
            for (int k = 0; k < 3; ++k) {
                const PawnPositionClass e = rules.place({ p, k });
                const MenschMoveReader::Record c = records[p][k];
                if (c.level != e.level || c.position != e.position) {
                    fault = QStringLiteral("pawn %1/%2: page %3/%4, engine %5/%6")
                                .arg(p)
                                .arg(k)
                                .arg(c.level)
                                .arg(c.position)
                                .arg(e.level)
                                .arg(e.position);
                    return;
                }
                // One number per place on the board. Level 1 is shared by all players, so the
                // position alone is the key and pawns of different players can collide. On other
                // levels each player has its own three places: level 0, player 2, position 1 gives
                // 1000 + 6 + 1 = 1007.
                const int place = e.level == 1 ? e.position : 1000 * (e.level + 1) + 3 * p + e.position;
                if (squares.contains(place)) {
                    fault = QStringLiteral("two pawns on place %1").arg(place);
                    return;
                }
                squares.insert(place);
            }
        }
    }

    // Timer id to the match time at which it is due.
    std::map<int, qint64> timers;
    // Sorted by due time, so the next event is at the front; several may share one time.
    std::multimap<qint64, Event> pending;
};

} // namespace

class TestMenschEngine : public QObject
{
    Q_OBJECT

private slots:
    void catalogueRow();
    void turnOpens();
    void rollAndMove();
    void refusals_data();
    void refusals();
    void noMovablePawnPasses();
    void idlePlayerIsPlayedFor();
    void finishedOnlyForThisTurnsMove();
    void seededBotMatches_data();
    void seededBotMatches();
    void playerDropsMidMatch();
};

void TestMenschEngine::catalogueRow()
{
    MenschEngine e;
    QCOMPARE(e.seatCount(), 4);
    QCOMPARE(e.playingState(), Codes::LOBBY_STATE_MCH_PLAYING);
}

void TestMenschEngine::turnOpens()
{
    // No step() is taken here: both messages must leave inside start() itself.
    SimMatch m;
    m.bots = { false, true, true, true };
    m.seed = 7;
    m.engine.start(m);
    QCOMPARE(m.messages.size(), 2);
    QCOMPARE(m.messages[0].gameRequest, Codes::GAME_REQUEST_GB_CHANGE_TURN);
    QCOMPARE(m.messages[0].currentTurn, m.engine.currentTurn());
    QCOMPARE(m.messages[1].gameRequest, Codes::GAME_REQUEST_GB_SET_TIMER);
    QCOMPARE(m.messages[1].position, m.engine.currentTurn());
    QVERIFY(m.timerRunning(MenschEngine::kTurnTimer));
}

void TestMenschEngine::rollAndMove()
{
    // Seat 0 is human and rolls a six on this seed at its first roll; then picks the pawn.
    for (quint32 seed = 1; seed < 200; ++seed) {
        // A new match for each seed until the first roll is a six. All seats are human and step()
        // is never called, so the answers queued by SimMatch stay undelivered and the test's own
        // messages are the only ones.
        SimMatch m;
        m.bots = { false, false, false, false };
        m.seed = seed;
        m.engine.start(m);
        const int seat = m.engine.currentTurn();
        m.messages.clear();
        m.engine.onPlayerMessage(m, seat, request(Codes::GAME_REQUEST_MCH_ROLL_DICE));
        QCOMPARE(m.messages.size() >= 1, true);
        const MenschClass roll = m.messages[0];
        QCOMPARE(roll.gameRequest, Codes::GAME_REQUEST_MCH_ROLL_DICE);
        QVERIFY(roll.diceValue >= 1 && roll.diceValue <= 6);
        QCOMPARE(roll.rollFor, MenschOptions {}.rollForMs);
        if (roll.diceValue != 6)
            continue;
        // All three pawns are still at home, and a six lets any of them out.
        QCOMPARE(roll.movablePawns->size(), 3);
        m.messages.clear();
        m.engine.onPlayerMessage(m, seat, pick(roll.movablePawns->at(1)));
        QCOMPARE(m.messages.size(), 2);
        QCOMPARE(m.messages[0].gameRequest, Codes::GAME_REQUEST_GB_CANCEL_TIMER);
        QCOMPARE(m.messages[0].position, seat);
        QCOMPARE(m.messages[1].gameRequest, Codes::GAME_REQUEST_MCH_MOVE_PAWN);
        const QList<PawnPositionClass> path = *m.messages[1].pawnsMoves;
        // The path holds the place at home, which is pawn 1's own, and the square where the pawn
        // enters. Entry squares lie six apart, so seat 2 enters at 12, and progress counts from 0
        // there.
        QCOMPARE(path.size(), 2);
        QCOMPARE(path[0].level, 0);
        QCOMPARE(path[0].position, 1);
        QCOMPARE(path[1].level, 1);
        QCOMPARE(path[1].position, 6 * seat);
        QCOMPARE(m.engine.rules().progress(seat, 1), 0);
        // The next turn waits for the page to finish drawing the path.
        QCOMPARE(m.engine.phase(), MenschEngine::Animating);
        m.messages.clear();
        m.engine.onPlayerMessage(m, seat, request(Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED));
        QCOMPARE(m.messages.size(), 2);
        // A six rolls again: the same seat is on turn once more.
        QCOMPARE(m.messages[0].gameRequest, Codes::GAME_REQUEST_GB_CHANGE_TURN);
        QCOMPARE(m.messages[0].currentTurn, seat);
        QCOMPARE(m.engine.phase(), MenschEngine::WaitingForRoll);
        return;
    }
    QFAIL("no seed rolled a six");
}

void TestMenschEngine::refusals_data()
{
    // The rows differ in the body and in who sends it; otherSeat lets the seat after the one on
    // turn send it.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("otherSeat");
    QTest::newRow("roll out of turn") << request(Codes::GAME_REQUEST_MCH_ROLL_DICE) << true;
    QTest::newRow("garbage") << QByteArray("{\"gameRequest\":3,") << false;
    QTest::newRow("not JSON") << QByteArray("\x01\x02 nonsense") << false;
    QTest::newRow("wrong type") << QByteArray("{\"gameRequest\":\"three\"}") << false;
    QTest::newRow("move before the roll") << pick(PawnPositionClass {}) << false;
    QTest::newRow("finished before any move") << request(Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED) << false;
    QTest::newRow("unknown request") << request(42) << false;
}

void TestMenschEngine::refusals()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, otherSeat);
    SimMatch m;
    m.bots = { false, false, false, false };
    m.engine.start(m);
    const int seat = m.engine.currentTurn();
    // Drops the opening messages, so anything in the list afterwards would be an answer to the
    // refused body. A refusal is silent and leaves phase and turn as they were.
    m.messages.clear();
    m.engine.onPlayerMessage(m, otherSeat ? (seat + 1) % 4 : seat, body);
    QVERIFY(m.messages.isEmpty());
    QCOMPARE(m.engine.phase(), MenschEngine::WaitingForRoll);
    QCOMPARE(m.engine.currentTurn(), seat);
}

void TestMenschEngine::noMovablePawnPasses()
{
    // Every pawn at home: a miss leaves the face on screen and the same seat tries again, up to
    // three rolls; after the third miss the turn passes.
    for (quint32 seed = 1; seed < 200; ++seed) {
        SimMatch m;
        m.bots = { false, false, false, false };
        // Puts the scripted answers far behind the engine's own pause, so the step() below runs
        // the pause and not a human's roll.
        m.humanAnswerMs = 1'000'000;
        m.seed = seed;
        m.engine.start(m);
        const int seat = m.engine.currentTurn();
        bool six = false;
        for (int roll = 1; roll <= 3 && !six; ++roll) {
            m.messages.clear();
            m.engine.onPlayerMessage(m, seat, request(Codes::GAME_REQUEST_MCH_ROLL_DICE));
            if (m.engine.dice() == 6) {
                // A six would let a pawn out, so this seed is of no use and the next one is tried.
                six = true;
                break;
            }
            QCOMPARE(m.messages.size(), 2);
            QVERIFY(m.messages[0].movablePawns.value_or(QList<PawnPositionClass>()).isEmpty());
            // The first roll rolls on the page; the tries after a miss are thrown at once.
            const int rollFor = roll == 1 ? MenschOptions {}.rollForMs : MenschOptions {}.tryRollForMs;
            QCOMPARE(m.messages[0].rollFor, rollFor);
            QCOMPARE(m.messages[1].gameRequest, Codes::GAME_REQUEST_GB_CANCEL_TIMER);
            QCOMPARE(m.engine.phase(), MenschEngine::Passing);
            // No move and no "finished" is awaited; the next event opens the next roll.
            m.engine.onPlayerMessage(m, seat, pick(PawnPositionClass {}));
            QCOMPARE(m.messages.size(), 2);
            // The pause covers the roll on screen plus passPauseMs, measured on the virtual clock
            // across a single step.
            const qint64 before = m.now;
            QVERIFY(m.step());
            QCOMPARE(m.now - before, qint64(rollFor + MenschOptions {}.passPauseMs));
            QCOMPARE(m.messages.last().gameRequest, Codes::GAME_REQUEST_GB_SET_TIMER);
            // Misses one and two keep the seat. After the third the next seat is on turn, with
            // seat 3 followed by seat 0.
            QCOMPARE(m.engine.currentTurn(), roll < 3 ? seat : (seat + 1) % 4);
        }
        if (six)
            continue;
        return;
    }
    QFAIL("no seed missed three times");
}

void TestMenschEngine::idlePlayerIsPlayedFor()
{
    SimMatch m;
    m.bots = { false, false, false, false };
    m.humanAnswerMs = 1'000'000; // nobody answers in time
    m.engine.start(m);
    // Whichever seat the engine picked to start. The loop below runs events until the turn leaves
    // that seat.
    const int seat = m.engine.currentTurn();
    // The countdown runs out: the server rolls; with a movable pawn it also moves, and without
    // waiting for that page's "finished".
    while (m.engine.currentTurn() == seat && m.step()) { }
    QCOMPARE(m.now >= MenschOptions {}.turnMs, true);
    bool rolled = false;
    // The const view keeps the loop from detaching, and so copying, the shared list.
    for (const MenschClass &msg : std::as_const(m.messages))
        rolled = rolled || msg.gameRequest == Codes::GAME_REQUEST_MCH_ROLL_DICE;
    QVERIFY(rolled);
    QCOMPARE(m.engine.currentTurn(), (seat + 1) % 4);
    // Its further tries are played for it too, without another countdown.
    QVERIFY(m.now < 2 * MenschOptions {}.turnMs);
}

void TestMenschEngine::finishedOnlyForThisTurnsMove()
{
    // A "finished" that arrives while the seat waits for its roll (left over from an earlier
    // path) must not skip the roll.
    SimMatch m;
    m.bots = { false, false, false, false };
    m.engine.start(m);
    const int seat = m.engine.currentTurn();
    m.messages.clear();
    m.engine.onPlayerMessage(m, seat, request(Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED));
    QVERIFY(m.messages.isEmpty());
    QCOMPARE(m.engine.phase(), MenschEngine::WaitingForRoll);
}

void TestMenschEngine::seededBotMatches_data()
{
    // The seeds run from first up to, but not including, first + count: 1 and 60 play seeds 1 to
    // 60.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pace"); // percent of the pacing pauses
    QTest::newRow("seeds 1-60") << 1 << 60 << 100;
    QTest::newRow("seeds 1000-1060") << 1000 << 60 << 100;
    QTest::newRow("seeds 1-30, no pauses") << 1 << 30 << 0;
}

void TestMenschEngine::seededBotMatches()
{
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, pace);
    qint64 longest = 0;
    qint64 total = 0;
    int turns = 0;
    int captures = 0;
    int passes = 0;
    for (int seed = first; seed < first + count; ++seed) {
        // The paced options reach the engine and SimMatch alike; otherwise the drawing times
        // worked out in observe() would not fit the engine's pauses.
        SimMatch m(MenschOptions {}.paced(pace));
        m.seed = quint32(seed);
        m.engine.start(m);
        m.run();
        QVERIFY2(m.fault.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(m.fault)));
        // Exactly one finish(): none would mean that the match ran into the time limit or out of
        // events, two that it ended twice.
        QCOMPARE(m.winners.size(), 1);
        QCOMPARE(m.showWinner, 1);
        const int w = m.winners.first();
        QVERIFY(w >= 0 && w < 4);
        QVERIFY(m.engine.rules().finished(w));
        for (int p = 0; p < 4; ++p)
            QVERIFY(p == w || !m.engine.rules().finished(p));
        QCOMPARE(m.messages.last().gameRequest, Codes::GAME_REQUEST_MCH_SHOW_WINNER);
        QCOMPARE(m.messages.last().winner, w);
        // Nothing runs on after the end.
        QVERIFY(!m.step() || m.messages.last().gameRequest == Codes::GAME_REQUEST_MCH_SHOW_WINNER);
        longest = qMax(longest, m.now);
        total += m.now;
        turns += m.turnsSeen;
        captures += m.captures;
        passes += m.passes;
    }
    // Turns, passes and captures are whole-number averages, cut off and not rounded: 12059 turns
    // in 60 matches print as 200. Times are turned from milliseconds into seconds.
    qInfo("four bots at %d %% pace: %.0f s a match on average, %.0f s the longest, %d turns (%d without a "
          "movable pawn) and %d captures a match",
        pace, double(total) / count / 1000.0, double(longest) / 1000.0, turns / count, passes / count,
        captures / count);
}

void TestMenschEngine::playerDropsMidMatch()
{
    SimMatch m;
    // Seats 0 and 2 are human, 1 and 3 are bots, so a human is still answering after the drop.
    m.bots = { false, true, false, true };
    m.seed = 4242;
    m.engine.start(m);
    // Seat 0 plays some turns, then its pipeline goes; seat 2 plays on.
    while (m.turnsSeen < 30 && m.step()) { }
    // The match must still be open here, or the drop would test nothing.
    QVERIFY(m.winners.isEmpty());
    m.drop(0);
    m.run();
    QVERIFY2(m.fault.isEmpty(), qPrintable(m.fault));
    QCOMPARE(m.winners.size(), 1);
    // The dropped seat kept its turns: the server played them after the drop.
    int dropped = 0;
    // Counts seat 0's turns over the whole match, those before the drop included. An even share of
    // the first 30 turns would be 7 or 8.
    for (int i = 0; i < m.messages.size(); ++i) {
        if (m.messages[i].gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN && m.messages[i].currentTurn == 0)
            ++dropped;
    }
    QVERIFY(dropped > 8);
}

QTEST_GUILESS_MAIN(TestMenschEngine)
#include "tst_menschengine.moc"

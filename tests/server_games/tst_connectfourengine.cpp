/*
 * Drives a ConnectFourEngine through a fake match context and checks the messages, timers and
 * results it hands back. A test starts the engine, feeds it player messages, timer expiries or bot
 * moves by hand, then decodes what the context recorded: broadcasts in sent, single-seat messages
 * in direct, bot requests in botMoves. Those lists grow until cleared, so tests clear them between
 * setup and the step under test. No real time passes, because the timers are merely entries in the
 * fake.
 */
#include "ConnectFourEngine.h"
#include "FakeMatchContext.h"
#include "protocol/Codes.h"
#include "protocol/records/C4_data.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::server;

namespace {

// Builds the body a client sends for a drop. It sets no row and no seat, so whatever the engine
// reports for those is its own work. The second parameter lets a refusal test send a good column
// under a different request.
QByteArray column(int c, int gameRequest = Codes::GAME_REQUEST_C4_FILL_COLUMN)
{
    C4_data d;
    d.gameRequest = gameRequest;
    d.fillColumn = c;
    return *JsonHelper::GetUtf8(d);
}

// Turns recorded bodies back into records in the order they were sent. Each body must parse, since
// the result is dereferenced without a check.
QList<C4_data> decoded(const QList<QByteArray> &bodies)
{
    QList<C4_data> out;
    for (const QByteArray &b : bodies)
        out.append(*JsonHelper::GetObject<C4_data>(b));
    return out;
}

// Counts the ends of the match: the fake's first winner value is the draw's.
struct Context : FakeMatchContext
{
    // Tells an ended draw from a match that has not ended, which finishedWith alone cannot do.
    int finishes = 0;
    void finish(int winner) override
    {
        // Counts first and then forwards, so finishedWith is still recorded by the base class.
        ++finishes;
        FakeMatchContext::finish(winner);
    }
};

// A started match with everything the start sent cleared.
struct Match
{
    Context ctx;
    ConnectFourEngine engine;
    // The bot flags must be in place before start, because start already opens the first turn and
    // asks for a bot move if a bot holds that seat.
    explicit Match(QList<bool> bots = { false, false })
    {
        ctx.bots = bots;
        engine.start(ctx);
        clear();
    }
    // Empties the three message records and leaves timers, finishes and finishedWith alone, so
    // those still describe the whole match.
    void clear()
    {
        ctx.sent.clear();
        ctx.direct.clear();
        ctx.botMoves.clear();
    }
    int turn() const { return engine.rules().currentTurn(); }
    // Drops into the columns for whoever is on turn.
    void play(const QList<int> &columns)
    {
        // The seat is read again for each column, so accepted drops alternate by themselves. After
        // a refused drop the turn stays, and the next column goes to the same seat.
        for (int c : columns)
            engine.onPlayerMessage(ctx, turn(), column(c));
    }
    QList<C4_data> sent() const { return decoded(ctx.sent); }
};

} // namespace

class TestConnectFourEngine : public QObject
{
    Q_OBJECT

private slots:
    void seatsAndState();
    void everyTurnAnnouncesTurnTimerAndHints();
    void fillMessageGoesToBoth();
    void refusedMoves_data();
    void refusedMoves();
    void winSendsTheLineBeforeTheResult_data();
    void winSendsTheLineBeforeTheResult();
    void fullBoardIsADraw();
    void timeoutPlaysForTheIdlePlayer();
    void botSeatsPlayAfterAPause();
    void seatTakenByBotOnItsTurn_data();
    void seatTakenByBotOnItsTurn();
};

void TestConnectFourEngine::seatsAndState()
{
    ConnectFourEngine engine;
    QCOMPARE(engine.seatCount(), 2);
    QCOMPARE(engine.playingState(), Codes::LOBBY_STATE_C4_PLAYING);
}

// Plays three turns and checks the full announcement of each. The order matters: the turn change
// is followed by its timer, and the highlight goes to the seat on turn alone.
void TestConnectFourEngine::everyTurnAnnouncesTurnTimerAndHints()
{
    Context ctx;
    ConnectFourEngine engine({ .turnMs = 9000, .botPauseMinMs = 600, .botPauseMaxMs = 1400 });
    engine.start(ctx);
    for (int turn = 0; turn < 3; ++turn) {
        const int seat = engine.rules().currentTurn();
        const QList<C4_data> both = decoded(ctx.sent);
        QCOMPARE(both.size(), turn == 0 ? 2 : 3); // after the first turn, the fill comes first
        // Indexed from the end, so the same lines fit the first turn with two messages and later
        // turns with three.
        const C4_data &change = both[both.size() - 2];
        const C4_data &timer = both.last();
        QCOMPARE(change.gameRequest, Codes::GAME_REQUEST_GB_CHANGE_TURN);
        QCOMPARE(change.currentTurn, seat);
        QCOMPARE(timer.gameRequest, Codes::GAME_REQUEST_GB_SET_TIMER);
        QCOMPARE(timer.position, seat);
        // Clients get an absolute end time, now plus 9000, while the context's timer below holds
        // the plain duration of 9000.
        QCOMPARE(timer.finishTime, ctx.now + 9000);
        QCOMPARE(ctx.direct.size(), 1);
        QCOMPARE(ctx.direct[0].first, seat);
        QCOMPARE(decoded({ ctx.direct[0].second })[0].gameRequest, Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER);
        QCOMPARE(ctx.timers.value(ConnectFourEngine::kTurnTimer), 9000);
        QVERIFY(ctx.botMoves.isEmpty());
        // Without this the next round would count the messages of this turn as well.
        ctx.sent.clear();
        ctx.direct.clear();
        // Drops into columns 0, 1 and 2 in turn, which cannot end the match, so the loop finds a
        // new turn each time.
        engine.onPlayerMessage(ctx, seat, column(turn));
    }
}

// One accepted drop produces three broadcasts: fill, turn change, timer. Two drops therefore give
// six, and the second fill sits at index 3.
void TestConnectFourEngine::fillMessageGoesToBoth()
{
    Match m;
    const int seat = m.turn();
    m.play({ 4, 4 });
    const QList<C4_data> out = m.sent();
    QCOMPARE(out[0].gameRequest, Codes::GAME_REQUEST_C4_FILL_COLUMN);
    QCOMPARE(out[0].fillColumn, 4);
    QCOMPARE(out[0].fillRow, 5); // the server decides the row
    QCOMPARE(out[0].fillWith, seat);
    QCOMPARE(out[3].gameRequest, Codes::GAME_REQUEST_C4_FILL_COLUMN);
    // Row 0 is the top, so the second disc in column 4 lands on row 4, above the one on row 5.
    QCOMPARE(out[3].fillRow, 4);
    QCOMPARE(out[3].fillWith, 1 - seat);
}

void TestConnectFourEngine::refusedMoves_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<bool>("ownTurn");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("out of turn") << QList<int> {} << false << column(2);
    // The columns run from 0 to 5, so 6 is the first one past the edge.
    QTest::newRow("off the board") << QList<int> {} << true << column(6);
    QTest::newRow("negative column") << QList<int> {} << true << column(-3);
    // Six alternating drops fill the column without a line and bring the turn back to the first
    // seat, so the seventh can be refused for lack of room alone.
    QTest::newRow("full column") << QList<int> { 0, 0, 0, 0, 0, 0 } << true << column(0);
    QTest::newRow("another game request")
        << QList<int> {} << true << column(2, Codes::GAME_REQUEST_C4_CHANGE_TURN);
    QTest::newRow("not JSON") << QList<int> {} << true << QByteArray("{\"gameRequest\":1,");
    // Well-formed JSON this time, with text where the column number belongs.
    QTest::newRow("a column that is no number")
        << QList<int> {} << true << QByteArray(R"({"gameRequest":1,"fillColumn":"x"})");
    QTest::newRow("empty") << QList<int> {} << true << QByteArray();
}

// A refused message must leave no trace: no broadcast, no reply to the sender, no disc, no turn
// change and no end of the match.
void TestConnectFourEngine::refusedMoves()
{
    QFETCH(QList<int>, before);
    QFETCH(bool, ownTurn);
    QFETCH(QByteArray, body);
    Match m;
    m.play(before);
    // Drops what the setup moves sent, so the empty checks below concern the refused message
    // alone.
    m.clear();
    const int turn = m.turn();
    const int discs = m.engine.rules().discs();
    m.engine.onPlayerMessage(m.ctx, ownTurn ? turn : 1 - turn, body);
    QVERIFY(m.ctx.sent.isEmpty());
    QVERIFY(m.ctx.direct.isEmpty());
    QCOMPARE(m.engine.rules().discs(), discs);
    QCOMPARE(m.turn(), turn);
    QCOMPARE(m.ctx.finishes, 0);
}

// The seats alternate and each list has an odd length, so the first seat owns the even indexes and
// makes the last, winning drop. In the vertical row it takes column 1 four times and fills rows 5,
// 4, 3 and 2.
void TestConnectFourEngine::winSendsTheLineBeforeTheResult_data()
{
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<Point>>("line"); // x = row, y = column
    QTest::newRow("vertical") << QList<int> { 1, 2, 1, 2, 1, 2, 1 }
                              << QList<Point> { { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 } };
    QTest::newRow("horizontal") << QList<int> { 0, 0, 1, 1, 2, 2, 3 }
                                << QList<Point> { { 5, 0 }, { 5, 1 }, { 5, 2 }, { 5, 3 } };
    QTest::newRow("diagonal") << QList<int> { 0, 1, 1, 2, 2, 3, 2, 3, 3, 5, 3 }
                              << QList<Point> { { 2, 3 }, { 3, 2 }, { 4, 1 }, { 5, 0 } };
}

void TestConnectFourEngine::winSendsTheLineBeforeTheResult()
{
    QFETCH(QList<int>, columns);
    QFETCH(QList<Point>, line);
    Match m;
    const int first = m.turn();
    // Plays up to one move before the win and clears, so the records that follow belong to the
    // winning drop.
    m.play(columns.mid(0, columns.size() - 1));
    m.clear();
    QCOMPARE(m.ctx.finishes, 0);
    m.play({ columns.last() });
    const QList<C4_data> out = m.sent();
    QCOMPARE(out.size(), 2); // the disc, the line; no new turn
    QCOMPARE(out[0].gameRequest, Codes::GAME_REQUEST_C4_FILL_COLUMN);
    QCOMPARE(out[1].gameRequest, Codes::GAME_REQUEST_C4_SHOW_WINNER);
    QList<Point> got = *out[1].winningPoints;
    // The order of the points within the line is not part of the check, so both lists are sorted
    // by row and then column before they are compared.
    auto order = [](const Point &a, const Point &b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(got.begin(), got.end(), order);
    std::sort(line.begin(), line.end(), order);
    QCOMPARE(got.size(), line.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].x, line[i].x);
        QCOMPARE(got[i].y, line[i].y);
    }
    QCOMPARE(m.ctx.finishes, 1);
    QCOMPARE(m.ctx.finishedWith, first);
    // The turn timer has to be gone, or a timeout could still play a move in a finished match.
    QVERIFY(!m.ctx.timers.contains(ConnectFourEngine::kTurnTimer));
    // A late drop and a late timer both arrive after the win. The count stays at the two messages
    // from before.
    m.engine.onPlayerMessage(m.ctx, m.turn(), column(5));
    m.engine.onTimer(m.ctx, ConnectFourEngine::kTurnTimer);
    QCOMPARE(m.sent().size(), 2); // nothing after the end
}

void TestConnectFourEngine::fullBoardIsADraw()
{
    Match m;
    // The first seat takes this order's even moves; the board fills without a line.
    m.play({ 2, 0, 2, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 2, 1, 4, 2, 2, 3, 2, 3, 3, 3, 4, 4, 4, 4, 5, 4, 5, 5, 5,
        5, 3, 5, 3 });
    QVERIFY(m.engine.rules().full());
    QVERIFY(m.engine.over());
    // This count carries the proof, as finishedWith would equal the draw value even if finish had
    // never been called.
    QCOMPARE(m.ctx.finishes, 1);
    QCOMPARE(m.ctx.finishedWith, Codes::WINNER_DRAW);
    for (const C4_data &d : m.sent())
        QVERIFY(d.gameRequest != Codes::GAME_REQUEST_C4_SHOW_WINNER);
}

// An expired turn timer makes the engine drop a disc for the seat on turn, announced with the
// ordinary fill message under that seat's number, and the turn then passes on.
void TestConnectFourEngine::timeoutPlaysForTheIdlePlayer()
{
    Match m;
    const int idle = m.turn();
    m.engine.onTimer(m.ctx, ConnectFourEngine::kTurnTimer);
    const QList<C4_data> out = m.sent();
    QVERIFY(!out.isEmpty());
    QCOMPARE(out[0].gameRequest, Codes::GAME_REQUEST_C4_FILL_COLUMN);
    QCOMPARE(out[0].fillWith, idle);
    QVERIFY(out[0].fillColumn == 2 || out[0].fillColumn == 3); // the bot's choice: the centre
    QCOMPARE(m.turn(), 1 - idle);
    QCOMPARE(m.engine.rules().discs(), 1);
}

void TestConnectFourEngine::botSeatsPlayAfterAPause()
{
    Context ctx;
    ctx.bots = { true, true };
    ConnectFourEngine engine({ .turnMs = 15000, .botPauseMinMs = 600, .botPauseMaxMs = 1400 });
    engine.start(ctx);
    int moves = 0;
    // The board has 36 cells, so 40 moves is more than a match can take. An engine that never ends
    // leaves the loop by this bound and fails the check after it.
    while (!engine.over() && moves < 40) {
        // The fake notes bot requests without running them. There must be exactly one per turn,
        // for the seat on turn, so the list is cleared before each move.
        QCOMPARE(ctx.botMoves.size(), 1);
        QCOMPARE(ctx.botMoves[0], engine.rules().currentTurn());
        ctx.botMoves.clear();
        engine.botMove(ctx, engine.rules().currentTurn());
        ++moves;
    }
    QVERIFY(engine.over());
    QCOMPARE(ctx.finishes, 1);
    // The rules report a draw as a negative winner, while the context is given WINNER_DRAW, so the
    // two are matched separately.
    QVERIFY(ctx.finishedWith == engine.rules().winner()
        || (engine.rules().winner() < 0 && ctx.finishedWith == Codes::WINNER_DRAW));
    // A bot never plays for the other seat.
    const int discs = engine.rules().discs();
    // The match is over here, so the call must not add a disc.
    engine.botMove(ctx, 0);
    QCOMPARE(engine.rules().discs(), discs);
}

void TestConnectFourEngine::seatTakenByBotOnItsTurn_data()
{
    QTest::addColumn<bool>("onTurn");
    QTest::newRow("on its turn: the bot plays") << true;
    QTest::newRow("waiting: the bot plays when its turn comes") << false;
}

// Covers both moments a bot can take over. On its own turn the seat needs a request at once, since
// no turn change is coming to trigger one. A waiting seat gets none until the opponent has
// dropped.
void TestConnectFourEngine::seatTakenByBotOnItsTurn()
{
    QFETCH(bool, onTurn);
    Match m;
    const int lost = onTurn ? m.turn() : 1 - m.turn();
    // The flag is set before the engine is told, so the context already reports a bot when the
    // engine handles the takeover.
    m.ctx.bots[lost] = true;
    m.engine.onSeatTakenByBot(m.ctx, lost);
    if (!onTurn) {
        QVERIFY(m.ctx.botMoves.isEmpty());
        m.play({ 3 });
    }
    QCOMPARE(m.ctx.botMoves, QList<int> { lost });
    m.engine.botMove(m.ctx, lost);
    QCOMPARE(m.turn(), 1 - lost);
}

QTEST_APPLESS_MAIN(TestConnectFourEngine)
#include "tst_connectfourengine.moc"

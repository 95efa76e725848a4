/*
 * Drives the Dots and Boxes engine directly, with a fake match context in place of the server, and
 * checks what it sends, charges and schedules. A test passes in player messages, timer events or
 * bot moves, then reads the broadcasts, the messages to single seats, the timers and the rules
 * object. Nothing happens by itself: a timeout, a bot's move or a late payment takes effect when
 * the test delivers it. On the board of dimension 9, boxes sit at odd row and odd column, and a
 * line has one odd and one even coordinate.
 */
#include "BuiltInGames.h"
#include "DotsAndBoxesEngine.h"
#include "FakeMatchContext.h"
#include "ServerOptions.h"
#include "ServerTexts.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/GameCatalogue.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::server;

namespace {

// Builds the message a client would send for a line or a bomb; both kinds carry their target in
// fillRow and fillColumn.
QByteArray lineMessage(int gameRequest, int row, int column)
{
    DB_Data d;
    d.gameRequest = gameRequest;
    d.fillRow = row;
    d.fillColumn = column;
    return *JsonHelper::GetUtf8(d);
}

// A context whose store answers a payment when the test says so, as the server's store answers
// later on the hub's thread.
struct PayingContext : FakeMatchContext
{
    // Records payments asked for, not payments made: an entry is added before the answer is known
    // and stays if the answer is no.
    QList<QPair<int, int>> charged; // seat, coins
    QList<std::function<void(bool)>> pending;
    // When true, done runs inside spendCoins, so the engine gets its answer before the call
    // returns. When false, the test must take the callback from pending and call it.
    bool payAtOnce = false;
    void spendCoins(int seat, int coins, std::function<void(bool)> done) override
    {
        charged.append({ seat, coins });
        if (payAtOnce)
            done(true);
        else
            pending.append(std::move(done));
    }
};

// The engine the server offers for Dots and Boxes, made as the server makes it.
std::unique_ptr<GameEngine> shippedEngine()
{
    // Going through the registration tests the price and bomb limit the server really offers,
    // where the other tests choose their own options or take the engine's defaults.
    ServerOptions options;
    registerBuiltInGames(options);
    const QString key
        = GameCatalogue::kGames[GameCatalogue::indexOf(WireNames::GAME_NAME_DOTS_AND_BOXES)].keyString();
    return options.engines.value(key)();
}

// An engine whose first turn belongs to seat 0 (the fake's first random draw is even).
struct Match
{
    PayingContext ctx;
    DotsAndBoxesEngine engine;
    explicit Match(DotsAndBoxesEngine::Options o = {})
        : engine(o)
    {
        engine.start(ctx);
        // Drops what start() sent and the bot moves it asked for, so a test sees only what it
        // causes itself. The timers are left as start() set them.
        ctx.sent.clear();
        ctx.botMoves.clear();
    }
    // Read from the rules at each call, so it changes as soon as a move is accepted. Keep the
    // value in a variable before sending a message if the mover is needed afterwards.
    int turn() const { return engine.rules().currentTurn(); }
};

} // namespace

class TestDotsAndBoxesEngine : public QObject
{
    Q_OBJECT

private slots:
    void settingsCarryDimensionAndPrice();
    void startAnnouncesTurnAndTimer();
    void lineInAndOutOfTurn_data();
    void lineInAndOutOfTurn();
    void closingBoxSendsBlocksAndSameTurn();
    void timeoutPlaysForIdlePlayer();
    void bomb_data();
    void bomb();
    void bombsPerPlayerAreBounded();
    void shippedBombIsChargedAndAMatchOfBombsEnds();
    void chatRelay_data();
    void chatRelay();
    void botsFinishTheMatch();
};

void TestDotsAndBoxesEngine::settingsCarryDimensionAndPrice()
{
    DotsAndBoxesEngine engine({ .dimension = 9, .turnMs = 1000, .bombPrice = 15, .bombsPerPlayer = 3 });
    GameSettings gs;
    engine.fillSettings(gs);
    QCOMPARE(gs.gameDimension, 9);
    QCOMPARE(gs.powerUpPrice->value(DotsAndBoxesEngine::kBombPriceKey), 15);
    QCOMPARE(gs.powerUpPrice->value(DotsAndBoxesEngine::kBombsPerPlayerKey), 3);
    QCOMPARE(engine.playingState(), Codes::LOBBY_STATE_DB_PLAYING);
}

void TestDotsAndBoxesEngine::startAnnouncesTurnAndTimer()
{
    FakeMatchContext ctx;
    // With bots in both seats a bot move must be requested whichever seat the draw puts first.
    ctx.bots = { true, true };
    DotsAndBoxesEngine engine({ .dimension = 9, .turnMs = 5000, .bombPrice = 0 });
    engine.start(ctx);
    const QList<DB_Data> m = ctx.messages();
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].gameRequest, Codes::GAME_REQUEST_GB_CHANGE_TURN);
    QCOMPARE(m[0].currentTurn, engine.rules().currentTurn());
    QCOMPARE(m[1].gameRequest, Codes::GAME_REQUEST_GB_SET_TIMER);
    // The client gets a point in time on the context's clock, while the timer below is set with
    // the duration.
    QCOMPARE(m[1].finishTime, ctx.now + 5000);
    QCOMPARE(ctx.timers.value(DotsAndBoxesEngine::kTurnTimer), 5000);
    QCOMPARE(ctx.botMoves, QList<int> { engine.rules().currentTurn() });
}

void TestDotsAndBoxesEngine::lineInAndOutOfTurn_data()
{
    QTest::addColumn<bool>("ownTurn");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("played");
    // Row 4, column 3 is a line (even, odd), row 3, column 3 is a box (odd, odd), and row 40 lies
    // outside dimension 9.
    QTest::newRow("in turn") << true << 4 << 3 << true;
    QTest::newRow("out of turn") << false << 4 << 3 << false;
    QTest::newRow("in turn on a box") << true << 3 << 3 << false;
    QTest::newRow("in turn off the board") << true << 40 << 3 << false;
}

void TestDotsAndBoxesEngine::lineInAndOutOfTurn()
{
    QFETCH(bool, ownTurn);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, played);
    Match m;
    const int seat = ownTurn ? m.turn() : 1 - m.turn();
    m.engine.onPlayerMessage(m.ctx, seat, lineMessage(Codes::GAME_REQUEST_DB_FILL_LINE, row, column));
    // Taken before sent is cleared below, because the broadcasts of the accepted line are compared
    // at the end.
    const QList<DB_Data> out = m.ctx.messages();
    if (!played) {
        QVERIFY(out.isEmpty());
        return;
    }
    // The same line again, in turn once more: refused with a toast for that player only.
    m.ctx.sent.clear();
    // The first line closed no box, so the turn has passed to the other seat; that seat repeats
    // the line and is the one told.
    m.engine.onPlayerMessage(m.ctx, m.turn(), lineMessage(Codes::GAME_REQUEST_DB_FILL_LINE, row, column));
    QVERIFY(m.ctx.sent.isEmpty());
    QCOMPARE(m.ctx.direct.size(), 1);
    QCOMPARE(m.ctx.direct[0].first, 1 - seat);
    QCOMPARE(JsonHelper::GetObject<DataClass>(m.ctx.direct[0].second)->toast->message,
        ServerTexts::text(Text::LineTaken, u""));
    QCOMPARE(out.size(), 3);
    QCOMPARE(out[0].gameRequest, Codes::GAME_REQUEST_DB_FILL_LINE);
    QCOMPARE(out[0].fillRow, row);
    QCOMPARE(out[0].fillColumn, column);
    QCOMPARE(out[0].fillWith, seat);
    QCOMPARE(out[1].gameRequest, Codes::GAME_REQUEST_GB_CHANGE_TURN);
    QCOMPARE(out[1].currentTurn, 1 - seat);
    QCOMPARE(out[2].gameRequest, Codes::GAME_REQUEST_GB_SET_TIMER);
}

void TestDotsAndBoxesEngine::closingBoxSendsBlocksAndSameTurn()
{
    Match m;
    // Three sides of the box (1,1); none closes it, so the turn changes after each one. The fourth
    // side, (1,2), follows below.
    const QList<QPair<int, int>> lines = { { 0, 1 }, { 2, 1 }, { 1, 0 } };
    for (const auto &l : lines)
        m.engine.onPlayerMessage(m.ctx, m.turn(), lineMessage(1, l.first, l.second));
    m.ctx.sent.clear();
    // Must be read before the closing line goes out, to show afterwards that the same seat still
    // has the turn.
    const int closer = m.turn();
    m.engine.onPlayerMessage(m.ctx, closer, lineMessage(1, 1, 2));
    const QList<DB_Data> out = m.ctx.messages();
    QCOMPARE(out.size(), 4);
    QCOMPARE(out[0].gameRequest, Codes::GAME_REQUEST_DB_FILL_LINE);
    // The blocks message carries its code in request and leaves gameRequest at 0, unlike the line
    // message before it. Code that looks only at gameRequest misses it.
    QCOMPARE(out[1].request, Codes::GAME_REQUEST_DB_FILL_BLOCKS);
    QCOMPARE(out[1].gameRequest, 0);
    QCOMPARE(out[1].fillWith, closer);
    QCOMPARE(out[1].fillPoints->size(), 1);
    QCOMPARE(out[1].fillPoints->at(0).x, 1);
    QCOMPARE(out[1].fillPoints->at(0).y, 1);
    QCOMPARE(out[2].gameRequest, Codes::GAME_REQUEST_GB_CHANGE_TURN);
    QCOMPARE(out[2].currentTurn, closer);
}

void TestDotsAndBoxesEngine::timeoutPlaysForIdlePlayer()
{
    Match m;
    const int idle = m.turn();
    // Delivers the timeout by hand; no real time passes.
    m.engine.onTimer(m.ctx, DotsAndBoxesEngine::kTurnTimer);
    const QList<DB_Data> out = m.ctx.messages();
    QVERIFY(!out.isEmpty());
    QCOMPARE(out[0].gameRequest, Codes::GAME_REQUEST_DB_FILL_LINE);
    QCOMPARE(out[0].fillWith, idle);
    // An empty board of dimension 9 has 40 lines, and the one drawn for the idle player leaves 39.
    QCOMPARE(m.engine.rules().freeLines().size(), 39);
}

void TestDotsAndBoxesEngine::bomb_data()
{
    QTest::addColumn<bool>("canPay");
    QTest::addColumn<bool>("ownTurn");
    QTest::addColumn<bool>("exploded");
    QTest::newRow("paid in turn") << true << true << true;
    QTest::newRow("cannot pay") << false << true << false;
    // canPay plays no part in this row: the bomb is turned away before the store is asked.
    QTest::newRow("out of turn") << true << false << false;
}

void TestDotsAndBoxesEngine::bomb()
{
    QFETCH(bool, canPay);
    QFETCH(bool, ownTurn);
    QFETCH(bool, exploded);
    Match m({ .dimension = 9, .turnMs = 20000, .bombPrice = 12, .bombsPerPlayer = 2 });
    // Seat on turn wins the box (3,3), then the other seat bombs it.
    for (const auto &l : QList<QPair<int, int>> { { 2, 3 }, { 4, 3 }, { 3, 2 }, { 3, 4 } })
        m.engine.onPlayerMessage(m.ctx, m.turn(), lineMessage(1, l.first, l.second));
    // The first three sides alternate seats and the fourth closes the box, so the owner is the
    // seat that was second to move, and it keeps the turn.
    const int owner = m.engine.rules().owner(3, 3);
    QVERIFY(owner >= 0);
    // Give the turn away with a safe line far from the box.
    m.engine.onPlayerMessage(m.ctx, m.turn(), lineMessage(1, 0, 7));
    // After the line at (0,7) the seat on turn is the one that does not own the box; out of turn,
    // the bomber is the owner.
    const int bomber = ownTurn ? m.turn() : 1 - m.turn();
    m.ctx.sent.clear();
    m.engine.onPlayerMessage(m.ctx, bomber, lineMessage(Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS, 3, 3));
    if (!ownTurn) {
        QVERIFY(m.ctx.charged.isEmpty());
        QVERIFY(m.ctx.sent.isEmpty());
        return;
    }
    QCOMPARE(m.ctx.charged, (QList<QPair<int, int>> { { bomber, 12 } }));
    // While the store works the turn waits: its clock is stopped and a line is not played.
    QVERIFY(!m.ctx.timers.contains(DotsAndBoxesEngine::kTurnTimer));
    // Both a line and a timer event arrive while the payment is open. Acting on either would
    // change the board or the turn before the bomb is settled.
    m.engine.onPlayerMessage(m.ctx, bomber, lineMessage(1, 8, 7));
    m.engine.onTimer(m.ctx, DotsAndBoxesEngine::kTurnTimer);
    QVERIFY(m.ctx.sent.isEmpty());
    QVERIFY(!m.engine.rules().filled(8, 7));
    // Delivers the store's answer, which resumes the match: yes sets off the bomb, no gives the
    // turn back to the bomber.
    m.ctx.pending.takeFirst()(canPay);
    const QList<DB_Data> out = m.ctx.messages();
    if (!exploded) {
        QVERIFY(out.isEmpty());
        // The refusal goes to one seat only; the broadcast list stays empty, so the opponent hears
        // nothing of it.
        QCOMPARE(m.ctx.direct.size(), 1);
        const DataClass refusal = *JsonHelper::GetObject<DataClass>(m.ctx.direct[0].second);
        QCOMPARE(refusal.gameRequest, Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS);
        QCOMPARE(refusal.response, Codes::RESPONSE_NOK);
        QCOMPARE(refusal.toast->message, ServerTexts::text(Text::NotEnoughCoinsForBomb, u""));
        QCOMPARE(m.engine.rules().owner(3, 3), owner);
        QVERIFY(m.engine.rules().filled(2, 3));
        // The turn is still the bomber's, and its clock runs again.
        QCOMPARE(m.turn(), bomber);
        QVERIFY(m.ctx.timers.contains(DotsAndBoxesEngine::kTurnTimer));
        return;
    }
    QCOMPARE(out[0].gameRequest, Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS);
    QCOMPARE(out[0].fillWith, bomber);
    QCOMPARE(out[0].fillRow, 3);
    QCOMPARE(out[0].fillColumn, 3);
    // The size matches the box and its four sides, 1 + 4 = 5.
    QCOMPARE(out[0].fillPoints->size(), 5);
    // The owner had just this one box, so losing it brings the score from 1 to 0.
    QCOMPARE(out[0].playerScores->at(owner), 0);
    QCOMPARE(out[1].gameRequest, Codes::GAME_REQUEST_GB_CHANGE_TURN);
    // A bomb uses up the turn, unlike a closed box, which keeps it.
    QCOMPARE(out[1].currentTurn, 1 - bomber);
    QVERIFY(!m.engine.rules().filled(2, 3));
}

void TestDotsAndBoxesEngine::bombsPerPlayerAreBounded()
{
    Match m({ .dimension = 9, .turnMs = 20000, .bombPrice = 10, .bombsPerPlayer = 2 });
    m.ctx.payAtOnce = true;
    // Fixed for the whole test, since turn() moves between the seats as bombs and lines are
    // played.
    const int bomber = m.turn();
    int bombs = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The other player hands the turn back with a line each time.
        if (m.turn() != bomber)
            m.engine.onPlayerMessage(m.ctx, m.turn(), lineMessage(1, 0, 1 + 2 * attempt));
        // Leaves only the messages of the latest attempt, so the single one checked at the end
        // belongs to the third.
        m.ctx.direct.clear();
        m.engine.onPlayerMessage(m.ctx, bomber, lineMessage(Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS, 1, 1));
        // A bomb that goes off passes the turn and a refused one does not, so a changed turn
        // counts as a bomb. Attempts 0 and 1 count, attempt 2 leaves the turn with the bomber.
        bombs += m.turn() != bomber ? 1 : 0;
    }
    QCOMPARE(bombs, 2);
    QCOMPARE(m.ctx.charged.size(), 2); // the third is never charged
    QCOMPARE(m.ctx.direct.size(), 1);
    const DataClass refusal = *JsonHelper::GetObject<DataClass>(m.ctx.direct[0].second);
    QCOMPARE(refusal.response, Codes::RESPONSE_NOK);
    QCOMPARE(refusal.toast->message, ServerTexts::text(Text::BombsUsedUp, u"", { 2 }));
}

void TestDotsAndBoxesEngine::shippedBombIsChargedAndAMatchOfBombsEnds()
{
    // Seat 0 is a player who bombs the other's best box whenever the bomb is allowed; seat 1 is
    // a bot. The match still ends, and every bomb that went off was charged.
    PayingContext ctx;
    ctx.payAtOnce = true;
    ctx.bots = { false, true };
    std::unique_ptr<GameEngine> engine = shippedEngine();
    GameSettings gs;
    engine->fillSettings(gs);
    const int price = gs.powerUpPrice->value(DotsAndBoxesEngine::kBombPriceKey);
    QVERIFY(price > 0);
    QVERIFY(gs.powerUpPrice->value(DotsAndBoxesEngine::kBombsPerPlayerKey) > 0);
    // The cast relies on the registered engine being a DotsAndBoxesEngine. The reference stays
    // valid as long as engine lives and follows the match as it goes on.
    auto &rules = static_cast<DotsAndBoxesEngine &>(*engine).rules();
    engine->start(ctx);
    int exploded = 0;
    // The fake context holds -2 until the engine reports a result, and -1 already stands for a
    // draw. The guard turns an endless match into a failure.
    for (int guard = 0; ctx.finishedWith == -2 && guard < 2000; ++guard) {
        if (rules.currentTurn() == 1) {
            QVERIFY(!ctx.botMoves.isEmpty());
            engine->botMove(ctx, ctx.botMoves.takeFirst());
            continue;
        }
        // Old requests and broadcasts are dropped so that the bot next answers a request from this
        // turn and an explosion is counted once.
        ctx.botMoves.clear();
        ctx.sent.clear();
        // Aim at a box the other player owns, else at the first box.
        int row = 1, column = 1;
        // Later hits overwrite earlier ones, so the aim ends on the last box of seat 1 in row
        // order.
        for (int r = 1; r < rules.dimension(); r += 2)
            for (int c = 1; c < rules.dimension(); c += 2)
                if (rules.owner(r, c) == 1)
                    row = r, column = c;
        engine->onPlayerMessage(ctx, 0, lineMessage(Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS, row, column));
        for (const DB_Data &d : ctx.messages())
            exploded += d.gameRequest == Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS ? 1 : 0;
        // A bomb that went off has passed the turn to seat 1. If seat 0 still has it, the timeout
        // draws a line for that seat and the match moves on.
        if (rules.currentTurn() == 0) // refused: the player draws a line instead
            engine->onTimer(ctx, DotsAndBoxesEngine::kTurnTimer);
    }
    QVERIFY(rules.finished());
    QVERIFY(ctx.finishedWith != -2);
    // Seat 0 tries a bomb on each of its turns, so it uses up its allowance; the attempts after
    // that must neither explode nor cost coins.
    QCOMPARE(exploded, gs.powerUpPrice->value(DotsAndBoxesEngine::kBombsPerPlayerKey));
    QCOMPARE(ctx.charged.size(), exploded);
    for (const auto &c : ctx.charged)
        QCOMPARE(c, (QPair<int, int> { 0, price }));
}

void TestDotsAndBoxesEngine::chatRelay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("relayed");
    QTest::newRow("plain") << "hi"
                           << "hi";
    QTest::newRow("trimmed") << "  hello \n"
                             << "hello";
    // An empty relayed text means that no message at all is expected, not a message without text.
    QTest::newRow("empty is dropped") << "   "
                                      << "";
}

void TestDotsAndBoxesEngine::chatRelay()
{
    QFETCH(QString, text);
    QFETCH(QString, relayed);
    Match m;
    DataClass chat;
    chat.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    chat.message = text;
    // Seat 1 writes while seat 0 has the turn, so chat does not depend on whose turn it is.
    m.engine.onPlayerMessage(m.ctx, 1, *JsonHelper::GetUtf8(chat));
    const QList<DB_Data> out = m.ctx.messages();
    if (relayed.isEmpty()) {
        QVERIFY(out.isEmpty());
        return;
    }
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].message, relayed);
    QCOMPARE(out[0].position, 1);
}

void TestDotsAndBoxesEngine::botsFinishTheMatch()
{
    FakeMatchContext ctx;
    ctx.bots = { true, true };
    DotsAndBoxesEngine engine;
    engine.start(ctx);
    int guard = 0;
    // Each bot move must lead to the next request until the match ends. If none is waiting the
    // loop stops, and the check of finished() below fails.
    while (ctx.finishedWith == -2 && !ctx.botMoves.isEmpty() && ++guard < 500)
        engine.botMove(ctx, ctx.botMoves.takeFirst());
    QVERIFY(engine.rules().finished());
    QCOMPARE(ctx.finishedWith, engine.rules().winner());
    int lines = 0;
    QList<int> boxes = { 0, 0 };
    for (const DB_Data &d : ctx.messages()) {
        lines += d.gameRequest == Codes::GAME_REQUEST_DB_FILL_LINE ? 1 : 0;
        // Box messages are recognised by request, as their gameRequest is 0. One line can close
        // two boxes, so the points are added up and not the messages.
        if (d.request == Codes::GAME_REQUEST_DB_FILL_BLOCKS)
            boxes[d.fillWith] += int(d.fillPoints->size());
    }
    // Four boxes a side give 5 rows of 4 lines and 5 columns of 4 lines, 40 in all, around 16
    // boxes. More than 40 would mean that a line was drawn again.
    QCOMPARE(lines, 40);
    QCOMPARE(boxes[0] + boxes[1], 16);
    QCOMPARE(boxes[0], engine.rules().score(0));
    // The result is the seat with more boxes, or -1 for a tie at 8 to 8.
    const int expected = boxes[0] > boxes[1] ? 0 : (boxes[1] > boxes[0] ? 1 : -1);
    QCOMPARE(ctx.finishedWith, expected);
    // No turn clock may outlive the match, or a late timeout would reach a finished game.
    QVERIFY(!ctx.timers.contains(DotsAndBoxesEngine::kTurnTimer));
}

QTEST_GUILESS_MAIN(TestDotsAndBoxesEngine)
#include "tst_dotsandboxesengine.moc"

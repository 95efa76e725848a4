// The server's Connect Four engine talking to the real page controller: what one sends, the
// other draws, over whole matches.

#include "ConnectFourEngine.h"
#include "FakeMatchContext.h"
#include "MatchTestSupport.h"
#include "games/connect_four/ConnectFourPlayGround.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::server;
using namespace lumeno::test;

namespace {

// Seat 0 is the page's player; what the engine sends to it reaches the page as the pipeline
// would deliver it, in order.
struct Wire : FakeMatchContext
{
    MatchFixture *fixture = nullptr;
    int finishes = 0;
    void deliver(const QByteArray &body) { fixture->listener->OnMessageReceived(body); }
    void sendTo(int seat, const QByteArray &body) override
    {
        FakeMatchContext::sendTo(seat, body);
        if (seat == 0)
            deliver(body);
    }
    void broadcast(const QByteArray &body) override
    {
        FakeMatchContext::broadcast(body);
        deliver(body);
    }
    void finish(int winner) override
    {
        ++finishes;
        FakeMatchContext::finish(winner);
    }
};

struct Pair
{
    MatchFixture f;
    Wire wire;
    ConnectFourEngine engine;
    std::unique_ptr<ConnectFourPlayGround> page;
    explicit Pair(quint32 seed, bool botOpponent)
    {
        MatchState::instance().setPlayerIDs(QList<int> { 100, 101 });
        MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("me"), QStringLiteral("them") });
        MatchState::instance().setPosition(0);
        page = std::make_unique<ConnectFourPlayGround>();
        page->setBoardWidth(360);
        wire.fixture = &f;
        wire.seed = seed;
        wire.bots = { false, botOpponent };
        engine.start(wire);
        settle();
    }
    // Applies what arrived and lets every disc land.
    void settle()
    {
        page->waitForDecoding();
        MatchFixture::frames(10, 0.025);
    }
    // The page's tap, carried to the engine as the pipeline would.
    void tap(int column)
    {
        f.written.clear();
        page->tapColumn(column);
        for (const QByteArray &b : f.written)
            engine.onPlayerMessage(wire, 0, b);
        settle();
    }
    void opponent(int column)
    {
        C4_data d;
        d.gameRequest = Codes::GAME_REQUEST_C4_FILL_COLUMN;
        d.fillColumn = column;
        engine.onPlayerMessage(wire, 1, *JsonHelper::GetUtf8(d));
        settle();
    }
    void botIfAsked()
    {
        if (wire.botMoves.isEmpty())
            return;
        const int seat = wire.botMoves.takeFirst();
        engine.botMove(wire, seat);
        settle();
    }
    // Both boards hold the same discs, and the page shows the hints of the turn.
    bool agrees() const
    {
        const ConnectFourRules &rules = engine.rules();
        for (int c = 0; c < 6; ++c) {
            for (int r = 0; r < 6; ++r) {
                const C4Board::Cell &cell = page->board()->cell(c, r);
                if (cell.disc != rules.at(r, c) || (cell.disc >= 0 && cell.discY != r * 60.0))
                    return false;
                const bool hint = !rules.finished() && page->myTurn() && rules.landingRow(c) == r;
                if (cell.hintVisible != hint)
                    return false;
            }
        }
        return page->currentTurn() == rules.currentTurn();
    }
};

} // namespace

class TestConnectFourPair : public QObject
{
    Q_OBJECT

private slots:
    void wholeMatchesAgainstTheBot_data();
    void wholeMatchesAgainstTheBot();
    void drawnMatch();
    void caughtUpDiscsLieInPlaceAtOnce();
};

void TestConnectFourPair::wholeMatchesAgainstTheBot_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : { 1u, 2u, 3u, 4u, 5u, 6u })
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestConnectFourPair::wholeMatchesAgainstTheBot()
{
    QFETCH(quint32, seed);
    Pair p(seed, true);
    QVERIFY(p.agrees());
    int taps = 0;
    while (!p.engine.over() && taps < 200) {
        if (p.page->myTurn()) {
            // The player taps the first column the page offers a hint for.
            int column = -1;
            for (int c = 0; c < 6 && column < 0; ++c)
                if (p.page->landingRow(c) >= 0 && p.page->board()->cell(c, p.page->landingRow(c)).hintVisible)
                    column = c;
            QVERIFY(column >= 0);
            p.tap(column);
            ++taps;
        } else {
            // Tapping out of turn only shows the toast.
            const int discs = p.engine.rules().discs();
            p.tap(0);
            QCOMPARE(p.engine.rules().discs(), discs);
            p.botIfAsked();
        }
        QVERIFY(p.agrees());
        // The countdown on screen belongs to the seat on turn.
        if (!p.engine.over()) {
            const bool mine = p.page->myTurn();
            QCOMPARE(p.page->sliderSeatZero(), 1.0);
            QCOMPARE(p.page->sliderSeatOne(), 1.0);
            QCOMPARE(p.page->countdownRunning(0), mine);
            QCOMPARE(p.page->countdownRunning(1), !mine);
        }
    }
    QVERIFY(p.engine.over());
    QCOMPARE(p.wire.finishes, 1);
    const int winner = p.engine.rules().winner();
    QCOMPARE(p.wire.finishedWith, winner >= 0 ? winner : Codes::WINNER_DRAW);
    // The winning line is green on the page, and nothing else is.
    for (int c = 0; c < 6; ++c) {
        for (int r = 0; r < 6; ++r) {
            const bool inLine = p.engine.rules().winningLine().contains(C4Cell { r, c });
            QCOMPARE(p.page->board()->cell(c, r).green, inLine);
        }
    }
    QVERIFY(winner < 0 || p.engine.rules().winningLine().size() >= 4);
}

void TestConnectFourPair::drawnMatch()
{
    Pair p(2, false); // the fake's second seed gives seat 0 the first turn
    QCOMPARE(p.engine.rules().currentTurn(), 0);
    const QList<int> order = { 2, 0, 2, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 2, 1, 4, 2, 2, 3, 2, 3, 3, 3, 4, 4, 4,
        4, 5, 4, 5, 5, 5, 5, 3, 5, 3 };
    for (int i = 0; i < order.size(); ++i) {
        if (i % 2 == 0)
            p.tap(order[i]);
        else
            p.opponent(order[i]);
        QVERIFY2(p.agrees(), qPrintable(QStringLiteral("after move %1").arg(i)));
    }
    QVERIFY(p.engine.over());
    QCOMPARE(p.wire.finishes, 1);
    QCOMPARE(p.wire.finishedWith, Codes::WINNER_DRAW);
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            QVERIFY(!p.page->board()->cell(c, r).green);
}

void TestConnectFourPair::caughtUpDiscsLieInPlaceAtOnce()
{
    // A page opened on a match it came back to: what it is handed again is on the board
    // without a frame passing, then the match plays on as before.
    Pair p(2, false);
    MatchState::instance().setCatchingUp(true);
    for (int column : { 0, 1, 0, 1 }) {
        const int seat = p.engine.rules().currentTurn();
        C4_data d;
        d.gameRequest = Codes::GAME_REQUEST_C4_FILL_COLUMN;
        d.fillColumn = column;
        p.engine.onPlayerMessage(p.wire, seat, *JsonHelper::GetUtf8(d));
        p.page->waitForDecoding();
    }
    QVERIFY(p.agrees());
    MatchState::instance().setCatchingUp(false);
    p.tap(2);
    p.opponent(3);
    QVERIFY(p.agrees());
    QCOMPARE(p.engine.rules().discs(), 6);
}

QTEST_MAIN(TestConnectFourPair)
#include "tst_connectfourpair.moc"

/*
 * Plays the server towards the Dots and Boxes page and checks its lattice, drawing, scores, bars,
 * bombs, chat and quitting. A test's Game writes seats, names and dimension into the shared
 * MatchState before it creates the page, and the fixture records sent bodies, toasts, sound cues
 * and avatar requests. Fed messages are applied by the time the call returns, so checks follow at
 * once. Blinks, fuses and retries run on stepped frames, while the turn bars also read the
 * fixture's clock, which has to be advanced alongside.
 */
#include "MatchTestSupport.h"
#include "games/dots_and_boxes/DBPlayground.h"
#include "protocol/records/DB_Data.h"
#include "shell/router/SharedResources.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;
using Kind = DBBoard::Kind;

namespace {

QByteArray db(const DB_Data &d)
{
    return *JsonHelper::GetUtf8(d);
}

// Row comes first, then column. An even row with an odd column is a horizontal line, an odd row
// with an even column a vertical one.
DB_Data line(int row, int column, int seat)
{
    DB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_DB_FILL_LINE;
    d.fillRow = row;
    d.fillColumn = column;
    d.fillWith = seat;
    return d;
}

DB_Data turn(int seat)
{
    DB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_GB_CHANGE_TURN;
    d.currentTurn = seat;
    return d;
}

// A two-seat match of dimension 9 where the local player holds `mySeat`.
struct Game
{
    // Declared first so that it outlives the page, which is destroyed before it.
    MatchFixture f;
    std::unique_ptr<DBPlayground> page;
    explicit Game(int mySeat = 0, int dimension = 9, bool sharedQuitDialog = false)
        : f(sharedQuitDialog)
    {
        // All of this has to be set before the page is made: opening() finds names, dimension and
        // the ready message right after construction.
        MatchState::instance().setPlayerIDs(QList<int> { 100, 101 });
        MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("zero_player_long"), QStringLiteral("one") });
        MatchState::instance().setPosition(mySeat);
        MatchState::instance().setGameDimension(dimension);
        page = std::make_unique<DBPlayground>();
        // 490 units: 150 of margin leave 340 for the lattice, and 340 / 17 makes a unit of 20.
        page->setBoardWidth(17 * 20 + 150);
        page->setBoardHeight(17 * 20 + 150);
    }
    // There is no waiting for a decoder here; the page has taken in the message when this returns.
    void feed(const DB_Data &d) { f.listener->OnMessageReceived(db(d)); }
    // Everything the page has sent since the Game was made, in order. Nothing clears the list, so
    // sizes count over the whole test.
    QList<DB_Data> sent() const
    {
        QList<DB_Data> out;
        for (const QByteArray &b : f.written)
            out.append(*JsonHelper::GetObject<DB_Data>(b));
        return out;
    }
};

} // namespace

// Qt Test runs a slot once per row of its _data namesake, or once if there is none. Each run makes
// a new Game, but MatchState is shared by the whole process.
class TestDBPlayground : public QObject
{
    Q_OBJECT

private slots:
    void opening();
    void geometry_data();
    void geometry();
    void latticePlaces();
    void taps_data();
    void taps();
    void linePictures_data();
    void linePictures();
    void blinkTiming();
    void fillBlocks();
    void countdownBars();
    void bombTimings();
    void bombFromOpponent();
    void bombPanelAsksThePrice();
    void bombNeedsTheYes_data();
    void bombNeedsTheYes();
    void refusedOwnBombLeavesNoState();
    void bombsLeftCountsOwnBlasts();
    void backClosesPanelsFirst_data();
    void backClosesPanelsFirst();
    void chatBubbleFromGameMessage();
    void avatarRetries();
};

void TestDBPlayground::opening()
{
    Game g;
    QCOMPARE(g.f.listener, g.page.get());
    // Creating the page is enough to send the ready message, once.
    QCOMPARE(g.f.gameReadies, 1);
    // Sixteen characters are cut to the first seven and three dots; the short name below stays
    // whole.
    QCOMPARE(g.page->playerNameZero(), QStringLiteral("zero_pl..."));
    QCOMPARE(g.page->playerNameOne(), QStringLiteral("one"));
    QCOMPARE(g.page->GameDimension(), 9);
    // Seat 0 is on turn before any turn message, so tests that play seat 0 may open the bomb panel
    // straight away.
    QCOMPARE(g.page->currentTurn(), 0);
}

void TestDBPlayground::geometry_data()
{
    // With n = (D - 1) / 2 boxes a side there are n * n boxes and 2 * n * (n + 1) lines. D = 9
    // gives n = 4: 16 boxes, 40 lines and 5 * 5 dots.
    QTest::addColumn<int>("dimension");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("dots");
    QTest::newRow("D = 9") << 9 << 16 << 40 << 25;
    QTest::newRow("D = 5") << 5 << 4 << 12 << 9;
    // Too small for a box or a line, yet four dots remain.
    QTest::newRow("D = 2: dots only") << 2 << 0 << 0 << 2 * 2 - 0;
    QTest::newRow("D = 1: dots only") << 1 << 0 << 0 << 1;
}

void TestDBPlayground::geometry()
{
    QFETCH(int, dimension);
    QFETCH(int, boxes);
    QFETCH(int, lines);
    QFETCH(int, dots);
    Game g(0, dimension);
    const DBBoard *b = g.page->board();
    QCOMPARE(b->count(Kind::Box), boxes);
    QCOMPARE(b->count(Kind::HorizontalLine) + b->count(Kind::VerticalLine), lines);
    QCOMPARE(b->count(Kind::Dot), dots);
    if (dimension == 9) {
        QCOMPARE(b->unit(), 20.0); // a = W / 17
        // Boxes sit where row and column are both odd.
        for (int r = 1; r <= 7; r += 2) {
            for (int c = 1; c <= 7; c += 2)
                QCOMPARE(int(b->at(r, c)->kind), int(Kind::Box));
        }
        // Rows run from 0 to 8 for dimension 9; a place off the lattice gives null.
        QVERIFY(!b->at(9, 1));
        QCOMPARE(int(b->at(2, 5)->kind), int(Kind::HorizontalLine));
        QCOMPARE(int(b->at(5, 2)->kind), int(Kind::VerticalLine));
        QCOMPARE(b->index(b->indexAt(2, 5)).data(DBBoard::NameRole).toString(), QStringLiteral("2-5"));
    }
}

void TestDBPlayground::latticePlaces()
{
    Game g;
    const DBBoard *b = g.page->board();
    // Five dots of one unit and four boxes of three make up the 17 units of a side.
    const double a = b->unit();
    // Playground 490 x 490: W = H = 340, centre at 245. The first box starts one unit right of
    // the left edge of the lattice and one unit below its top.
    const QRectF box = b->at(1, 1)->rect;
    // In numbers: the box starts at (95, 95) and is 60 units wide and high.
    QCOMPARE(box, QRectF(245 - 170 + a, 245 - 170 + a, 3 * a, 3 * a));
    // The top-left horizontal line sits between the first two dots.
    const QRectF h = b->at(0, 1)->rect;
    QCOMPARE(h.center(), QPointF(245 - 170 + 2.5 * a, 245 - 170 + 0.5 * a));
    // The gap between two dots is 3 by 1 units; the line's rectangle reaches a quarter of a unit
    // past it on every side.
    QCOMPARE(h.size(), QSizeF(3.5 * a, 1.5 * a));
    // The same place with the axes swapped: first row of boxes, left edge.
    const QRectF v = b->at(1, 0)->rect;
    QCOMPARE(v.center(), QPointF(245 - 170 + 0.5 * a, 245 - 170 + 2.5 * a));
    QCOMPARE(v.size(), QSizeF(1.5 * a, 3.5 * a));
    // The last vertical line of a row is on the right edge.
    QCOMPARE(b->at(7, 8)->rect.center(), QPointF(245 + 170 - 0.5 * a, 245 - 170 + 14.5 * a));
}

void TestDBPlayground::taps_data()
{
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("sends");
    QTest::newRow("own turn") << 0 << true;
    QTest::newRow("opponent's turn") << 1 << false;
}

void TestDBPlayground::taps()
{
    QFETCH(int, turn);
    QFETCH(bool, sends);
    Game g(0);
    // The fetched variable hides the builder of the same name, hence the leading colons.
    g.feed(::turn(turn));
    g.page->tapCell(2, 5);
    g.page->tapCell(3, 3); // a box does nothing without the bomb panel
    const QList<DB_Data> out = g.sent();
    if (!sends) {
        QVERIFY(out.isEmpty());
        QCOMPARE(g.f.toasts.size(), 1);
        QCOMPARE(
            g.f.toasts[0].first, LocalizationManager::GetLocalizedValue(QStringLiteral("ItsNotYourTurn")));
        QCOMPARE(g.f.toasts[0].second, 3.0);
        return;
    }
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].gameRequest, Codes::GAME_REQUEST_DB_FILL_LINE);
    QCOMPARE(out[0].fillRow, 2);
    QCOMPARE(out[0].fillColumn, 5);
    // The page names the line but not the seat. Looking at the raw bytes shows that the key itself
    // is absent.
    QVERIFY(!g.f.written[0].contains("fillWith"));
    QVERIFY(g.f.toasts.isEmpty());
    // Nothing is drawn before the server answers.
    QCOMPARE(g.page->board()->at(2, 5)->picture, QString());
}

void TestDBPlayground::linePictures_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("picture");
    // The letter follows the seat, B for 1 and O for 0. The ending follows the row: even rows are
    // _h, odd rows _v.
    QTest::newRow("seat 1, row 4") << 1 << 4 << 3 << "B_h";
    QTest::newRow("seat 1, row 3") << 1 << 3 << 4 << "B_v";
    QTest::newRow("seat 0, row 0") << 0 << 0 << 1 << "O_h";
    QTest::newRow("seat 0, row 7") << 0 << 7 << 0 << "O_v";
    QTest::newRow("seat 2 draws nothing") << 2 << 4 << 3 << "";
}

void TestDBPlayground::linePictures()
{
    QFETCH(int, seat);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, picture);
    Game g;
    g.feed(line(row, column, seat));
    const DBBoard::Element *e = g.page->board()->at(row, column);
    QCOMPARE(e->picture, picture);
    // The empty marker gives way to a picture, and stays when a seat without pictures fills the
    // line.
    QCOMPARE(e->markerVisible, picture.isEmpty());
    // Filled in every row of the table, even for seat 2, where nothing is drawn.
    QCOMPARE(g.page->stateAt(row, column), 1);
    QCOMPARE(g.f.plays(A::DBSound), 1);
}

void TestDBPlayground::blinkTiming()
{
    Game g;
    g.feed(line(4, 3, 1));
    // Looks the line up again at each check.
    auto opacity = [&] { return g.page->board()->at(4, 3)->opacity; };
    // Frames of 0.05 s: shown 0.5, hidden 0.4, shown 0.3, hidden 0.2, then shown for good.
    const QList<QPair<double, double>> expect = { { 0.05, 1 }, { 0.45, 1 }, { 0.55, 0 }, { 0.85, 0 },
        { 0.95, 1 }, { 1.15, 1 }, { 1.25, 0 }, { 1.35, 0 }, { 1.45, 1 }, { 3.0, 1 } };
    double t = 0.0;
    for (const auto &[at, shown] : expect) {
        // The small slack keeps rounding in the summed t from adding a frame. The check times lie
        // 0.05 s or more off the switches at 0.5, 0.9, 1.2 and 1.4 s.
        while (t + 1e-9 < at) {
            FrameClock::instance().step(0.05);
            t += 0.05;
        }
        QVERIFY2(opacity() == shown, qPrintable(QStringLiteral("at %1 s").arg(at)));
    }
}

void TestDBPlayground::fillBlocks()
{
    Game g;
    DB_Data d;
    // The code goes in request, not in gameRequest as in the other messages; the second half of
    // the test depends on that difference.
    d.request = Codes::GAME_REQUEST_DB_FILL_BLOCKS;
    d.fillWith = 0;
    d.fillPoints = QList<Point> { { 1, 1 }, { 1, 3 }, { 3, 1 } };
    g.feed(d);
    // One point and one sound for each box named.
    QCOMPARE(g.page->playerScore(0), 3);
    QCOMPARE(g.page->scoreZero(), LocalizationManager::GetLocalizedNumber(3)); // "TEXTABCD"
    QCOMPARE(g.page->scoreOne(), LocalizationManager::GetLocalizedNumber(0));
    QCOMPARE(g.f.plays(A::FillSquareDbSound), 3);
    QCOMPARE(g.page->board()->at(3, 1)->picture, QStringLiteral("SquareA"));
    QCOMPARE(g.page->board()->at(3, 1)->opacity, 1.0);
    // The same code in gameRequest is not a fill-blocks message.
    DB_Data wrong;
    wrong.gameRequest = Codes::GAME_REQUEST_DB_FILL_BLOCKS;
    wrong.fillWith = 1;
    wrong.fillPoints = QList<Point> { { 5, 5 } };
    g.feed(wrong);
    QCOMPARE(g.page->playerScore(1), 0);
}

void TestDBPlayground::countdownBars()
{
    Game g;
    // A turn alone shows no bar; that takes the timer message below.
    g.feed(turn(1));
    MatchFixture::frames(30);
    QVERIFY(!g.page->progressSeatOneVisible());
    QVERIFY(!g.page->progressSeatZeroVisible());
    DB_Data timer;
    timer.gameRequest = Codes::GAME_REQUEST_GB_SET_TIMER;
    // An absolute time in milliseconds. The page works out the duration from its clock: 10000 ms
    // from now.
    timer.finishTime = g.f.clock.epochMs() + 10000;
    g.feed(timer);
    QCOMPARE(g.page->duration(), 10000);
    // The bar of seat 1 (progressPlayerOne) fills toward the remaining share and drains.
    for (int i = 0; i < 120; ++i) {
        // Clock and frames both have to move: the clock gives the remaining share, the frames
        // carry the bar towards it. After 120 * 16 = 1920 ms about 0.81 is left, hence the bounds
        // 0.7 and 0.9.
        g.f.clock.advance(16);
        MatchFixture::frames(1);
    }
    QVERIFY(g.page->progressSeatOneVisible());
    QVERIFY(!g.page->progressSeatZeroVisible());
    QCOMPARE(g.page->progressSeatZero(), 0.0);
    const double early = g.page->progressSeatOne();
    QVERIFY(early > 0.7 && early < 0.9);
    // Another 6400 ms brings the remaining share to about 0.17.
    for (int i = 0; i < 400; ++i) {
        g.f.clock.advance(16);
        MatchFixture::frames(1);
    }
    QVERIFY(g.page->progressSeatOne() < early);
    // Seat 0's turn swaps the bars.
    g.feed(turn(0));
    timer.finishTime = g.f.clock.epochMs() + 10000;
    // The message names no seat; the bar belongs to whoever the last turn message put on turn, and
    // the other bar goes back to 0.
    g.feed(timer);
    MatchFixture::frames(1);
    QVERIFY(g.page->progressSeatZeroVisible());
    QCOMPARE(g.page->progressSeatOne(), 0.0);
}

// Follows one own bomb from button to blast. The fuse starts at the tap, not at the server's
// answer, so every frame stepped from there on counts towards it.
void TestDBPlayground::bombTimings()
{
    Game g;
    // Gives the blast a drawn line to clear.
    g.feed(line(2, 3, 0));
    // Out of turn the bomb button only toasts.
    g.feed(turn(1));
    g.page->explosionPowerUp();
    QVERIFY(!g.page->powerUpPanelVisible());
    QCOMPARE(g.f.toasts.size(), 1);
    g.feed(turn(0));
    g.page->explosionPowerUp();
    QVERIFY(g.page->powerUpPanelVisible());
    // The order matters: open the panel, say Yes, then tap the target. The tap closes the panel,
    // lights the fuse and sends the request.
    g.page->confirmPowerUp();
    g.page->tapCell(3, 3);
    QVERIFY(!g.page->powerUpPanelVisible());
    QVERIFY(g.page->markerVisible());
    QCOMPARE(g.page->markerRect(), g.page->board()->at(3, 3)->rect);
    QCOMPARE(g.f.plays(A::bombTimerSound), 1);
    const QList<DB_Data> out = g.sent();
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].gameRequest, Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS);
    QCOMPARE(out[0].fillRow, 3);
    QCOMPARE(out[0].fillColumn, 3);
    // The marker pulses between alpha 0.15 and 0.3, four times a second.
    double low = 1, high = 0;
    // Ten frames of 0.05 s cover two pulses and also burn 0.5 s of the fuse, which the frame
    // counts further down include.
    for (int i = 0; i < 10; ++i) {
        FrameClock::instance().step(0.05);
        low = qMin(low, g.page->markerColor().alphaF());
        high = qMax(high, g.page->markerColor().alphaF());
    }
    QVERIFY(low < 0.17 && high > 0.28);
    // The server names the cleared cells before the fuse runs out.
    DB_Data blast;
    blast.gameRequest = Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
    blast.fillRow = 3;
    blast.fillColumn = 3;
    blast.fillWith = 0;
    blast.fillPoints = QList<Point> { { 2, 3 }, { 4, 3 }, { 3, 2 }, { 3, 4 }, { 3, 3 } };
    g.feed(blast);
    // The board shows what the server holds at once; the fuse burns on over it.
    const DBBoard::Element *cleared = g.page->board()->at(2, 3);
    QCOMPARE(cleared->picture, QString());
    QCOMPARE(g.page->stateAt(2, 3), 0);
    // A line the opponent draws during the fuse stays drawn.
    g.feed(line(2, 3, 1));
    MatchFixture::frames(29, 0.01); // 0.5 + 0.29 s: still on the fuse
    QVERIFY(g.page->markerVisible());
    // 1.04 s since the tap, by which time the fuse has run out.
    MatchFixture::frames(25, 0.01);
    QVERIFY(!g.page->markerVisible());
    QVERIFY(g.page->explosionVisible());
    QCOMPARE(g.f.cues[A::bombTimerSound].stops, 1);
    QCOMPARE(g.f.plays(A::explosionSound), 1);
    // The line was cleared when the answer came and redrawn by seat 1 afterwards. The blast must
    // not wipe the board a second time.
    QCOMPARE(g.page->board()->at(2, 3)->picture, QStringLiteral("B_h"));
    QCOMPARE(g.page->stateAt(2, 3), 1);
    cleared = g.page->board()->at(3, 2);
    QCOMPARE(cleared->picture, QString());
    QCOMPARE(cleared->opacity, 0.0);
    // A line that was cleared shows its marker again, now striped.
    QVERIFY(cleared->markerStriped && cleared->markerVisible);
    QCOMPARE(g.page->stateAt(3, 2), 0);
    QCOMPARE(g.page->board()->at(3, 3)->opacity, 0.0);
    // Cells the server did not name stay as they were.
    QVERIFY(g.page->board()->at(1, 1)->markerStriped == false);
    // Another 1.05 s, enough for the explosion to be over.
    MatchFixture::frames(105, 0.01);
    QVERIFY(!g.page->explosionVisible());
}

void TestDBPlayground::bombFromOpponent()
{
    Game g(0);
    g.feed(line(4, 3, 1));
    // 2 s, past the 1.4 s of blinking, so the line is at rest before it is blown up.
    MatchFixture::frames(200, 0.01);
    DB_Data blast;
    blast.gameRequest = Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
    blast.fillRow = 3;
    blast.fillColumn = 3;
    blast.fillWith = 1;
    blast.fillPoints = QList<Point> { { 2, 3 }, { 4, 3 }, { 3, 2 }, { 3, 4 }, { 3, 3 } };
    // Scores by seat, taken over as they stand: seat 1 has 2 although no box was filled here.
    blast.playerScores = QList<int> { 0, 2 };
    g.feed(blast);
    // Nobody tapped on this page, so the server's message itself has to light the fuse.
    QVERIFY(g.page->markerVisible());
    QVERIFY(g.sent().isEmpty()); // the opponent's bomb is not sent back
    QCOMPARE(g.page->playerScore(1), 2);
    // Cleared as soon as the message is in, while the fuse still burns.
    QCOMPARE(g.page->board()->at(4, 3)->picture, QString());
    QVERIFY(g.page->board()->at(4, 3)->markerStriped);
    MatchFixture::frames(105, 0.01);
    QVERIFY(g.page->explosionVisible());
}

void TestDBPlayground::bombPanelAsksThePrice()
{
    Game g;
    // The page already exists when the price is set, and the panel still has to show it.
    MatchState::instance().setPowerUpPrice(QMap<QString, int> { { QStringLiteral("Bomb"), 7 } });
    g.feed(turn(0));
    g.page->explosionPowerUp();
    QVERIFY(g.page->powerUpPanelVisible());
    QVERIFY(!g.page->powerUpConfirmed());
    // The spaces make sure that the number stands alone in the sentence, and the next check that
    // no placeholder is left.
    QVERIFY2(g.page->powerUpText().contains(QLatin1String(" 7 ")), qPrintable(g.page->powerUpText()));
    QVERIFY(!g.page->powerUpText().contains(QLatin1String("$0")));
    g.page->confirmPowerUp();
    QVERIFY(g.page->powerUpConfirmed());
    // The game's own text table joined the main one.
    QCOMPARE(g.page->powerUpText(), QStringLiteral("Tap a line or a box to drop the bomb."));
    g.page->backPowerUp(); // cancels the bomb, not the match
    QVERIFY(!g.page->powerUpPanelVisible());
    QVERIFY(!g.page->quitDialogVisible());
    // An earlier Yes does not carry over; a reopened panel starts unconfirmed.
    g.page->explosionPowerUp(); // asks again
    QVERIFY(!g.page->powerUpConfirmed());
}

void TestDBPlayground::bombNeedsTheYes_data()
{
    QTest::addColumn<QString>("answer"); // what the player does while the price is asked
    QTest::addColumn<bool>("armed");
    QTest::newRow("a tap on the board first") << "tap" << false;
    QTest::newRow("No") << "no" << false;
    QTest::newRow("Yes, then the tap") << "yes" << true;
}

void TestDBPlayground::bombNeedsTheYes()
{
    QFETCH(QString, answer);
    QFETCH(bool, armed);
    Game g;
    g.feed(turn(0));
    g.page->explosionPowerUp();
    if (answer == "no")
        g.page->backPowerUp();
    if (answer == "yes")
        g.page->confirmPowerUp();
    g.page->tapCell(3, 3);
    // Only the Yes arms the aim; otherwise the tap on a box does nothing at all.
    QCOMPARE(g.page->markerVisible(), armed);
    // Closed in every row: by the No, or else by the tap itself, whether armed or not.
    QVERIFY(!g.page->powerUpPanelVisible());
    QCOMPARE(g.sent().size(), armed ? 1 : 0);
    if (armed)
        QCOMPARE(g.sent().first().gameRequest, Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS);
}

void TestDBPlayground::refusedOwnBombLeavesNoState()
{
    Game g;
    // A line next to the target, there to show that a refusal leaves the board alone.
    g.feed(line(2, 3, 0));
    g.feed(turn(0));
    g.page->explosionPowerUp();
    g.page->confirmPowerUp();
    g.page->tapCell(3, 3);
    QVERIFY(g.page->markerVisible());
    // The server refuses (the turn had moved on): the fuse stops, nothing explodes, the board
    // stays as it was.
    DB_Data refused;
    refused.gameRequest = Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
    // The refusal carries no place and no cells, just the response code.
    refused.response = Codes::RESPONSE_NOK;
    g.feed(refused);
    QVERIFY(!g.page->markerVisible());
    QCOMPARE(g.f.cues[A::bombTimerSound].stops, 1);
    // 1.5 s is longer than the fuse, so a blast that had not been called off would have shown by
    // now.
    MatchFixture::frames(150, 0.01);
    QVERIFY(!g.page->explosionVisible());
    QCOMPARE(g.f.plays(A::explosionSound), 0);
    QCOMPARE(g.page->board()->at(2, 3)->picture, QStringLiteral("O_h"));
    // The opponent's next bomb is drawn in full: marker, then the blast.
    g.feed(turn(1));
    DB_Data blast;
    blast.gameRequest = Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
    blast.fillRow = 5;
    blast.fillColumn = 5;
    blast.fillWith = 1;
    blast.fillPoints = QList<Point> { { 4, 5 }, { 6, 5 }, { 5, 4 }, { 5, 6 }, { 5, 5 } };
    g.feed(blast);
    QVERIFY(g.page->markerVisible());
    // On the new target (5, 5), with nothing left over from the refused bomb at (3, 3).
    QCOMPARE(g.page->markerRect(), g.page->board()->at(5, 5)->rect);
    MatchFixture::frames(105, 0.01);
    QVERIFY(g.page->explosionVisible());
}

void TestDBPlayground::bombsLeftCountsOwnBlasts()
{
    Game g(1);
    MatchState::instance().setPowerUpPrice(
        QMap<QString, int> { { QStringLiteral("Bomb"), 10 }, { QStringLiteral("BombsPerPlayer"), 2 } });
    QCOMPARE(g.page->bombsLeft(), 2);
    QCOMPARE(g.page->bombsLeftText(), QStringLiteral("Bombs left: 2"));
    // Feeds the server's answer and waits 2.2 s, so that fuse and explosion are over before the
    // next one. The response is OK unless the caller says otherwise.
    auto blast = [&g](int seat, int response = Codes::RESPONSE_OK) {
        DB_Data d;
        d.gameRequest = Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
        d.response = response;
        d.fillRow = 3;
        d.fillColumn = 3;
        d.fillWith = seat;
        d.fillPoints = QList<Point> { { 3, 3 } };
        g.feed(d);
        MatchFixture::frames(220, 0.01);
    };
    // The opponent's bombs and a refused one of ours leave the count alone.
    blast(0);
    g.feed(turn(1));
    g.page->explosionPowerUp();
    g.page->confirmPowerUp();
    g.page->tapCell(3, 3);
    // An aimed bomb that is refused costs nothing.
    blast(1, Codes::RESPONSE_NOK);
    QCOMPARE(g.page->bombsLeft(), 2);
    // No tap comes before this one: the count goes down on an accepted blast carrying the local
    // seat, not on the request.
    blast(1);
    QCOMPARE(g.page->bombsLeft(), 1);
    blast(1);
    QCOMPARE(g.page->bombsLeft(), 0);
    // With none left the button says so instead of asking the price.
    const qsizetype toasts = g.f.toasts.size();
    // It is still the local seat's turn, so the toast comes from the count and not from the turn.
    g.page->explosionPowerUp();
    QVERIFY(!g.page->powerUpPanelVisible());
    QCOMPARE(g.f.toasts.size(), toasts + 1);
    QCOMPARE(g.page->bombsLeftText(), QStringLiteral("Bombs left: 0"));
}

void TestDBPlayground::backClosesPanelsFirst_data()
{
    QTest::addColumn<bool>("bombButton");
    QTest::addColumn<bool>("sharedDialog");
    QTest::addColumn<bool>("deviceKey");
    QTest::newRow("back with the chat panel") << false << false << false;
    QTest::newRow("bomb back with the bomb panel") << true << false << false;
    QTest::newRow("back with the shared quit dialog") << false << true << false;
    QTest::newRow("device back key with the chat panel") << false << true << true;
    QTest::newRow("device back key with the bomb panel") << true << true << true;
}

void TestDBPlayground::backClosesPanelsFirst()
{
    QFETCH(bool, bombButton);
    QFETCH(bool, sharedDialog);
    QFETCH(bool, deviceKey);
    Game g(0, 9, sharedDialog);
    // Goes back either through the page method passed in or through the device key. The key is a
    // signal, needs a frame before its effect is checked, and ignores the method.
    auto back = [&](auto pageBack) {
        if (!deviceKey)
            return (g.page.get()->*pageBack)();
        SharedResources::instance()->backKeyPressed();
        MatchFixture::frames(1);
    };
    if (bombButton) {
        g.page->explosionPowerUp();
        back(&DBPlayground::backPowerUp);
        QVERIFY(!g.page->powerUpPanelVisible());
    } else {
        g.page->chat()->showChatListPanel();
        back(&DBPlayground::back);
        QVERIFY(!g.page->chat()->panelVisible());
    }
    // The first step back used itself up on the panel, so neither the page's own dialog nor the
    // shared one may have opened.
    QVERIFY(!g.page->quitDialogVisible());
    QCOMPARE(g.f.quitDialogs, 0);
    if (deviceKey)
        return; // then the key acts for the page, as the router's tests show
    // With no panel open, the same button now asks about quitting.
    bombButton ? g.page->backPowerUp() : g.page->back();
    if (sharedDialog) {
        QCOMPARE(g.f.quitDialogs, 1);
        return;
    }
    QVERIFY(g.page->quitDialogVisible());
    g.page->cancelQuit();
    QCOMPARE(g.f.disconnects, 0);
    g.page->back();
    g.page->confirmQuit();
    QCOMPARE(g.f.disconnects, 1);
}

void TestDBPlayground::chatBubbleFromGameMessage()
{
    Game g(1);
    DB_Data chat;
    // Neither request field is set; the text alone makes the bubble, and position tells who wrote
    // it.
    chat.message = QStringLiteral("gg");
    chat.position = 1;
    g.feed(chat);
    chat.position = 0;
    chat.message = QStringLiteral("you too");
    g.feed(chat);
    g.feed(turn(0)); // no message: no bubble
    const auto &items = g.page->chat()->bubbles()->items();
    QCOMPARE(items.size(), 2);
    // Own means the writer's seat is the local seat, 1 in this game.
    QVERIFY(items[0].own);
    QVERIFY(!items[1].own);
    QCOMPARE(items[1].message, QStringLiteral("you too"));
}

void TestDBPlayground::avatarRetries()
{
    Game g;
    // One request per seat at the start, each holding the player id and the callback that takes
    // the bytes.
    QCOMPARE(g.f.byteRequests.size(), 2);
    QCOMPARE(g.f.byteRequests[0].first, 100);
    // An empty answer means no picture arrived and sets off the retry.
    g.f.byteRequests[0].second(std::nullopt);
    MatchFixture::frames(20); // 0.33 s
    QCOMPARE(g.f.byteRequests.size(), 2);
    // 30 frames make 0.5 s; the retry falls between 0.33 s and here, for the same player.
    MatchFixture::frames(10);
    QCOMPARE(g.f.byteRequests.size(), 3);
    QCOMPARE(g.f.byteRequests[2].first, 100);
    // A page that is gone asks no more.
    g.f.byteRequests[2].second(std::nullopt);
    // A retry is already waiting at this point and has to end with the page. The 60 frames after
    // it are longer than the retry delay.
    g.page.reset();
    MatchFixture::frames(60);
    QCOMPARE(g.f.byteRequests.size(), 3);
}

QTEST_MAIN(TestDBPlayground)
#include "tst_dbplayground.moc"

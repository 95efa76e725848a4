#include "DotsAndBoxesBot.h"
#include "DotsAndBoxesRules.h"

#include <QTest>

using namespace lumeno::server;

class TestDotsAndBoxesRules : public QObject
{
    Q_OBJECT

private slots:
    void fillLine_data();
    void fillLine();
    void closingBoxPlaysAgain();
    void doubleBoxScoresTwo();
    void bombClearsBoxAndLines_data();
    void bombClearsBoxAndLines();
    void botTakesClosingLine();
    void botAvoidsThirdSide();
    void botGivesLeastAway();
    void botsPlayWholeGame_data();
    void botsPlayWholeGame();
    void strongestKeepsControl();
    void dialEnds();
};

void TestDotsAndBoxesRules::fillLine_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("horizontal in turn") << 0 << 0 << 1 << true;
    QTest::newRow("vertical in turn") << 0 << 1 << 0 << true;
    QTest::newRow("out of turn") << 1 << 0 << 1 << false;
    QTest::newRow("dot") << 0 << 0 << 0 << false;
    QTest::newRow("box") << 0 << 1 << 1 << false;
    // A board of dimension 9 has rows 0 to 8, so 9 is the first row outside it.
    QTest::newRow("off the board") << 0 << 9 << 1 << false;
    // Row -1 with column 0 has the odd and even pattern of a vertical line, so parity alone would
    // let it through.
    QTest::newRow("negative") << 0 << -1 << 0 << false;
}

void TestDotsAndBoxesRules::fillLine()
{
    QFETCH(int, seat);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, accepted);
    DotsAndBoxesRules rules(9);
    QCOMPARE(rules.freeLines().size(), 40);
    const auto move = rules.fillLine(seat, row, column);
    QCOMPARE(move.accepted, accepted);
    // Seat 0 begins. The turn moves to seat 1 after an accepted line and stays with seat 0 after a
    // refused one.
    QCOMPARE(rules.currentTurn(), accepted ? 1 : 0);
    QCOMPARE(rules.freeLines().size(), accepted ? 39 : 40);
    if (accepted) {
        // The same line again is refused, also for the player now on turn.
        QVERIFY(!rules.fillLine(1, row, column).accepted);
    }
}

// Three lines from seats 0, 1 and 0 leave box (1,1) one side short with seat 1 on turn. Closing it
// gives seat 1 the box, the point and another move.
void TestDotsAndBoxesRules::closingBoxPlaysAgain()
{
    DotsAndBoxesRules rules(9);
    rules.fillLine(0, 0, 1);
    rules.fillLine(1, 2, 1);
    rules.fillLine(0, 1, 0);
    QCOMPARE(rules.currentTurn(), 1);
    const auto move = rules.fillLine(1, 1, 2);
    QVERIFY(move.accepted);
    QCOMPARE(move.boxes, (QList<Cell> { { 1, 1 } }));
    QVERIFY(move.playsAgain);
    QCOMPARE(rules.currentTurn(), 1);
    QCOMPARE(rules.score(1), 1);
    QCOMPARE(rules.owner(1, 1), 1);
}

void TestDotsAndBoxesRules::doubleBoxScoresTwo()
{
    DotsAndBoxesRules rules(9);
    // Boxes (1,1) and (1,3) share the line (1,2); fill everything else around them first.
    const QList<Cell> around = { { 0, 1 }, { 2, 1 }, { 1, 0 }, { 0, 3 }, { 2, 3 }, { 1, 4 } };
    for (const Cell &c : around)
        QVERIFY(rules.fillLine(rules.currentTurn(), c.row, c.column).accepted);
    const int seat = rules.currentTurn();
    const auto move = rules.fillLine(seat, 1, 2);
    QCOMPARE(move.boxes.size(), 2);
    QCOMPARE(rules.score(seat), 2);
}

void TestDotsAndBoxesRules::bombClearsBoxAndLines_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("boxRow");
    QTest::addColumn<int>("boxColumn");
    QTest::newRow("box") << 3 << 3 << 3 << 3;
    // Line (2,3) lies between boxes (1,3) and (3,3), and the lower one is hit.
    QTest::newRow("horizontal line hits the box below") << 2 << 3 << 3 << 3;
    // Line (3,2) lies between boxes (3,1) and (3,3), and the right one is hit.
    QTest::newRow("vertical line hits the box right") << 3 << 2 << 3 << 3;
    // There is no box below row 8, so the one above is taken. Nobody owns (7,3) and none of its
    // sides are filled.
    QTest::newRow("last row hits the box above") << 8 << 3 << 7 << 3;
    // The -1 marks a bomb that must be refused.
    QTest::newRow("dot hits nothing") << 2 << 2 << -1 << -1;
}

void TestDotsAndBoxesRules::bombClearsBoxAndLines()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, boxRow);
    QFETCH(int, boxColumn);
    DotsAndBoxesRules rules(9);
    // Seat 0 wins the box (3,3) and (if hit) the neighbour keeps its owner.
    for (const Cell &c : DotsAndBoxesRules::sidesOf(3, 3))
        rules.fillLine(rules.currentTurn(), c.row, c.column);
    const int owner = rules.owner(3, 3);
    QVERIFY(owner >= 0);
    // Closing the box kept the turn, so the seat that throws the bomb is the box's owner.
    const int turn = rules.currentTurn();
    const auto blast = rules.explode(turn, row, column);
    QCOMPARE(blast.accepted, boxRow >= 0);
    if (boxRow < 0) {
        QCOMPARE(rules.currentTurn(), turn);
        return;
    }
    QCOMPARE(blast.box, (Cell { boxRow, boxColumn }));
    // Four sides and then the box, always in that order. The count is five for (7,3) too, although
    // its sides were empty before the blast.
    QCOMPARE(blast.cleared.size(), 5);
    QCOMPARE(blast.cleared.last(), blast.box);
    for (const Cell &s : DotsAndBoxesRules::sidesOf(boxRow, boxColumn))
        QVERIFY(!rules.filled(s.row, s.column));
    QCOMPARE(rules.owner(boxRow, boxColumn), -1);
    // The owner loses its point when its own box (3,3) is hit. A blast on (7,3) leaves the score
    // at 1.
    QCOMPARE(rules.score(owner), boxRow == 3 ? 0 : 1);
    QCOMPARE(rules.currentTurn(), (turn + 1) % 2);
    // A bomb out of turn is refused.
    QVERIFY(!rules.explode(turn, 3, 3).accepted);
}

void TestDotsAndBoxesRules::botTakesClosingLine()
{
    DotsAndBoxesRules rules(9);
    rules.fillLine(0, 0, 1);
    rules.fillLine(1, 2, 1);
    rules.fillLine(0, 1, 0);
    // The random source returns 0 throughout, which makes the choice repeatable. Whatever the
    // draw, the line that completes a box has to come first.
    const Cell c = DotsAndBoxesBot::chooseLine(rules, [](quint32) { return 0u; });
    QCOMPARE(c, (Cell { 1, 2 }));
}

void TestDotsAndBoxesRules::botAvoidsThirdSide()
{
    DotsAndBoxesRules rules(5);
    // Two sides on every box but one: the bot's line must not give a third side anywhere.
    rules.fillLine(0, 0, 1);
    rules.fillLine(1, 2, 1);
    // Box (1,1) now has two sides and (3,1) has one, so (1,0) and (1,2) are the lines to avoid.
    // The position stays the same for all 50 rounds, and the changing start value of k leads the
    // bot to different draws.
    for (int i = 0; i < 50; ++i) {
        quint32 k = quint32(i);
        const Cell c = DotsAndBoxesBot::chooseLine(rules, [&k](quint32 b) { return k++ % b; });
        // The line has not been played yet, so a box beside it may have at most one side filled.
        // With two, this line would become the third and the opponent could close the box.
        for (const Cell &b : rules.boxesBeside(c.row, c.column))
            QVERIFY2(rules.sidesFilled(b.row, b.column) < 2, "the bot handed over a box");
    }
}

void TestDotsAndBoxesRules::botGivesLeastAway()
{
    // A 2 x 2 board where every free line gives something away: the bot picks the smallest gift.
    DotsAndBoxesRules rules(5);
    // These eight lines form the outer border. Each of the four boxes gets two sides from it and
    // none is closed, so the turn keeps alternating.
    const QList<Cell> lines
        = { { 0, 1 }, { 0, 3 }, { 4, 1 }, { 4, 3 }, { 1, 0 }, { 3, 0 }, { 1, 4 }, { 3, 4 } };
    for (const Cell &c : lines)
        rules.fillLine(rules.currentTurn(), c.row, c.column);
    // Free: (2,1) (2,3) (1,2) (3,2); every one gives a third side.
    const Cell c = DotsAndBoxesBot::chooseLine(rules, [](quint32) { return 0u; });
    // Starts above any possible gift, as this board has four boxes in all.
    int least = 100;
    for (const Cell &l : rules.freeLines())
        least = qMin(least, DotsAndBoxesBot::boxesGivenAway(rules, l));
    // Compares the cost and not the cell, since several lines may be equally cheap.
    QCOMPARE(DotsAndBoxesBot::boxesGivenAway(rules, c), least);
}

void TestDotsAndBoxesRules::botsPlayWholeGame_data()
{
    QTest::addColumn<int>("dimension");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("9, seed 1") << 9 << 1u;
    QTest::newRow("9, seed 7") << 9 << 7u;
    QTest::newRow("5, seed 3") << 5 << 3u;
    QTest::newRow("11, seed 11") << 11 << 11u;
}

// Two bots play to the end on boards of different size. The totals follow from the dimension
// alone, so they must hold whatever lines are chosen.
void TestDotsAndBoxesRules::botsPlayWholeGame()
{
    QFETCH(int, dimension);
    QFETCH(quint32, seed);
    DotsAndBoxesRules rules(dimension);
    quint32 s = seed;
    // A small repeatable generator, so a failing seed can be run again. The multiplication wraps
    // at 32 bits, and the lowest 8 bits are dropped before the remainder is taken. Seed 1 first
    // gives 1015568748, shifted to 3967065, which for a bound of 40 means 25. The bound must not
    // be 0.
    auto random = [&s](quint32 bound) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % bound;
    };
    int moves = 0;
    while (!rules.finished()) {
        const Cell c = DotsAndBoxesBot::chooseLine(rules, random);
        // As long as the game is unfinished there is a free line, so the bot must not answer with
        // a negative cell.
        QVERIFY(c.row >= 0);
        QVERIFY(rules.fillLine(rules.currentTurn(), c.row, c.column).accepted);
        // A loose limit that stops an endless game: 162 for dimension 9, where 40 moves are
        // enough.
        QVERIFY(++moves <= 2 * dimension * dimension);
    }
    // Boxes along one edge: 4 for dimension 9, 2 for 5 and 5 for 11. There are b + 1 rows of b
    // horizontal lines and as many vertical ones, which gives 40, 12 and 60 moves.
    const int b = (dimension - 1) / 2;
    QCOMPARE(moves, 2 * b * (b + 1));
    QCOMPARE(rules.freeLines().size(), 0);
    QCOMPARE(rules.score(0) + rules.score(1), b * b);
    // A tie is -1. It can occur with 16 or 4 boxes, but not with the 25 of dimension 11.
    const int expected = rules.score(0) > rules.score(1) ? 0 : (rules.score(1) > rules.score(0) ? 1 : -1);
    QCOMPARE(rules.winner(), expected);
}

namespace {

// Plays a whole game on a board of side `dimension` between two dials; the winner's seat or -1.
int playOut(int dimension, double first, double second, quint32 seed)
{
    DotsAndBoxesRules rules(dimension);
    quint32 s = seed;
    auto random = [&s](quint32 bound) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % bound;
    };
    while (!rules.finished()) {
        const Cell c = DotsAndBoxesBot::chooseLine(rules, rules.currentTurn() == 0 ? first : second, random);
        if (c.row < 0 || !rules.fillLine(rules.currentTurn(), c.row, c.column).accepted)
            return -2;
    }
    return rules.winner();
}

} // namespace

void TestDotsAndBoxesRules::strongestKeepsControl()
{
    // A board of 3 × 3 boxes made of three chains of three, one per row of boxes, each open at
    // both ends. Seat 1 opens the top chain; seat 0 takes its first box. Taking the other two
    // would leave seat 0 to open the next chain: the strongest leaves them, with the line at
    // the chain's far end, so that seat 1 takes two and must open a chain of three.
    DotsAndBoxesRules rules(7);
    for (int r = 0; r <= 6; r += 2) {
        for (int c = 1; c <= 5; c += 2)
            QVERIFY(rules.fillLine(rules.currentTurn(), r, c).accepted);
    }
    rules.setCurrentTurn(1);
    QVERIFY(rules.fillLine(1, 1, 0).accepted);
    QVERIFY(rules.fillLine(0, 1, 2).playsAgain);
    quint32 k = 0;
    auto random = [&k](quint32 bound) { return k++ % bound; };
    for (int i = 0; i < 10; ++i) {
        const Cell strong = DotsAndBoxesBot::chooseLine(rules, 1.0, random);
        QCOMPARE(strong.row, 1);
        QCOMPARE(strong.column, 6);
    }
    // The simple player takes the box.
    const Cell simple = DotsAndBoxesBot::chooseLine(rules, random);
    QCOMPARE(simple.row, 1);
    QCOMPARE(simple.column, 4);
    // Played out, the strongest keeps control to the last chain and wins five boxes to four.
    DotsAndBoxesRules declined = rules;
    while (!declined.finished()) {
        const Cell c = DotsAndBoxesBot::chooseLine(declined, 1.0, random);
        declined.fillLine(declined.currentTurn(), c.row, c.column);
    }
    QCOMPARE(declined.score(0), 5);
    QCOMPARE(declined.winner(), 0);
}

void TestDotsAndBoxesRules::dialEnds()
{
    // The strongest beats the weakest nearly always, and the middle of the dial most of the
    // time, on the game's board of 4 × 4 boxes with the first line in turn.
    int strongOverWeak = 0, strongOverMiddle = 0;
    const int games = 60;
    for (quint32 seed = 1; seed <= quint32(games); ++seed) {
        const bool strongFirst = seed % 2;
        const int w1 = playOut(9, strongFirst ? 1.0 : 0.0, strongFirst ? 0.0 : 1.0, seed);
        const int w2 = playOut(9, strongFirst ? 1.0 : 0.5, strongFirst ? 0.5 : 1.0, seed + 1000);
        QVERIFY(w1 != -2 && w2 != -2);
        strongOverWeak += w1 == (strongFirst ? 0 : 1) ? 1 : 0;
        strongOverMiddle += w2 == (strongFirst ? 0 : 1) ? 1 : 0;
    }
    QVERIFY2(strongOverWeak >= games * 9 / 10, qPrintable(QString::number(strongOverWeak)));
    QVERIFY2(strongOverMiddle >= games * 6 / 10, qPrintable(QString::number(strongOverMiddle)));
}

QTEST_GUILESS_MAIN(TestDotsAndBoxesRules)
#include "tst_dotsandboxesrules.moc"

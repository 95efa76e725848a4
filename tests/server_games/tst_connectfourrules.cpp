/*
 * Checks the Connect Four board logic by itself, without messages, timers or a context. The tests
 * replay lists of columns through drop and then look at the returned move and at the state of the
 * rules object: turn, disc count, winner, winning line. Seat 0 starts and accepted drops
 * alternate, so a list of columns describes a whole game. Rows count from 0 at the top to 5 at the
 * bottom, and a cell is written as row, then column.
 */
#include "ConnectFourRules.h"

#include <QTest>

using namespace lumeno::server;

namespace {

using Cells = QList<C4Cell>;

// Plays `columns` in turn from seat 0; stops at the first refused drop.
ConnectFourRules played(const QList<int> &columns)
{
    ConnectFourRules rules;
    for (int c : columns) {
        // Stopping here keeps the later columns from going to the wrong seats. The caller gets a
        // shorter game, which gravity() notices by comparing the disc count with the list length.
        if (!rules.drop(rules.currentTurn(), c).accepted)
            break;
    }
    return rules;
}

// A full board without a line of four: the columns in the order the seats drop them.
const QList<int> kDrawnGame = { 2, 0, 2, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 2, 1, 4, 2, 2, 3, 2, 3, 3, 3, 4, 4, 4,
    4, 5, 4, 5, 5, 5, 5, 3, 5, 3 };

// Compares two lines as sets of cells. Both parameters are copies, so sorting them leaves the
// caller's lists alone, and a list with an extra or repeated cell still counts as different.
bool sameCells(Cells a, Cells b)
{
    auto order = [](const C4Cell &x, const C4Cell &y) {
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return a == b;
}

} // namespace

// Lets addColumn and QFETCH carry a list of cells as test data. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Cells)

class TestConnectFourRules : public QObject
{
    Q_OBJECT

private slots:
    void gravity_data();
    void gravity();
    void winningDirections_data();
    void winningDirections();
    void fullBoardIsADraw();
    void refusedMoves_data();
    void refusedMoves();
};

// The row is what gravity should give: 5 minus the discs already in that column. Five discs in
// column 4 leave just row 0.
void TestConnectFourRules::gravity_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("empty column: the bottom row") << QList<int> {} << 3 << 5;
    QTest::newRow("on top of one disc") << QList<int> { 3 } << 3 << 4;
    QTest::newRow("other columns do not matter") << QList<int> { 0, 1, 0, 1 } << 2 << 5;
    QTest::newRow("the top row last") << QList<int> { 4, 4, 4, 4, 4 } << 4 << 0;
}

void TestConnectFourRules::gravity()
{
    QFETCH(QList<int>, before);
    QFETCH(int, column);
    QFETCH(int, row);
    ConnectFourRules rules = played(before);
    // Proves that the whole setup was accepted, since played() stops silently at a refused drop.
    QCOMPARE(rules.discs(), before.size());
    const int seat = rules.currentTurn();
    const ConnectFourRules::Move move = rules.drop(seat, column);
    QVERIFY(move.accepted);
    QCOMPARE(move.row, row);
    QCOMPARE(move.column, column);
    QCOMPARE(rules.at(row, column), seat);
    QCOMPARE(rules.currentTurn(), 1 - seat);
}

void TestConnectFourRules::winningDirections_data()
{
    // Seat 0 plays the even moves; the last move is seat 0's and wins.
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<Cells>("line");
    QTest::newRow("horizontal") << QList<int> { 0, 0, 1, 1, 2, 2, 3 }
                                << Cells { { 5, 0 }, { 5, 1 }, { 5, 2 }, { 5, 3 } };
    // Seat 0 holds columns 5, 4 and 2 before it drops into 3. The last disc lies inside the line,
    // so the search has to look both ways from it.
    QTest::newRow("horizontal, closed in the middle")
        << QList<int> { 5, 5, 4, 4, 2, 2, 3 } << Cells { { 5, 2 }, { 5, 3 }, { 5, 4 }, { 5, 5 } };
    QTest::newRow("vertical") << QList<int> { 1, 2, 1, 2, 1, 2, 1 }
                              << Cells { { 5, 1 }, { 4, 1 }, { 3, 1 }, { 2, 1 } };
    QTest::newRow("diagonal rising to the right")
        << QList<int> { 0, 1, 1, 2, 2, 3, 2, 3, 3, 5, 3 } << Cells { { 5, 0 }, { 4, 1 }, { 3, 2 }, { 2, 3 } };
    // The rising diagonal mirrored, with each column c replaced by 5 - c. Seat 1's drop into
    // column 0 is a filler that hands the last move back to seat 0.
    QTest::newRow("diagonal falling to the right")
        << QList<int> { 5, 4, 4, 3, 3, 2, 3, 2, 2, 0, 2 } << Cells { { 5, 5 }, { 4, 4 }, { 3, 3 }, { 2, 2 } };
    // Seat 0 holds 0, 1, 3 and 4 on the bottom row, and column 2 joins them. The line must not be
    // cut off at four cells.
    QTest::newRow("five in a row: every disc of it") << QList<int> { 0, 0, 1, 1, 3, 3, 4, 4,
        2 } << Cells { { 5, 0 }, { 5, 1 }, { 5, 2 }, { 5, 3 }, { 5, 4 } };
    // The disc at row 2 of column 3 completes the column and the diagonal down to (5,0) together.
    // Two lines of four share that disc, so seven cells are expected.
    QTest::newRow("two lines through the last disc") << QList<int> { 3, 2, 0, 1, 3, 2, 3, 0, 2, 2, 1, 5,
        3 } << Cells { { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 }, { 3, 2 }, { 4, 1 }, { 5, 0 } };
}

// Checks the state around each drop and not just at the end, so a win reported too early fails on
// the move that caused it.
void TestConnectFourRules::winningDirections()
{
    QFETCH(QList<int>, columns);
    QFETCH(Cells, line);
    ConnectFourRules rules;
    for (int i = 0; i < columns.size(); ++i) {
        QCOMPARE(rules.winner(), -1);
        // The seat comes from the index and not from currentTurn, so the turn order is tested as
        // well: a wrong turn would refuse the drop.
        const ConnectFourRules::Move move = rules.drop(i % 2, columns[i]);
        QVERIFY2(move.accepted, qPrintable(QStringLiteral("move %1").arg(i)));
        QCOMPARE(move.wins, i == columns.size() - 1);
    }
    QCOMPARE(rules.winner(), 0);
    QVERIFY(rules.finished());
    QVERIFY(sameCells(rules.winningLine(), line));
}

void TestConnectFourRules::fullBoardIsADraw()
{
    ConnectFourRules rules;
    for (int i = 0; i < kDrawnGame.size(); ++i) {
        const ConnectFourRules::Move move = rules.drop(rules.currentTurn(), kDrawnGame[i]);
        QVERIFY(move.accepted);
        QVERIFY(!move.wins);
        // Finished must turn true on the 36th drop and not before, even though nobody has won.
        QCOMPARE(rules.finished(), i == kDrawnGame.size() - 1);
    }
    QVERIFY(rules.full());
    QCOMPARE(rules.winner(), -1);
    QVERIFY(rules.playableColumns().isEmpty());
    // A full board accepts nothing more, whichever seat the rules name as being on turn.
    QVERIFY(!rules.drop(rules.currentTurn(), 0).accepted);
}

void TestConnectFourRules::refusedMoves_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<bool>("ownTurn");
    QTest::addColumn<int>("column");
    // After one drop seat 1 is on turn, so this row has seat 0 trying to play twice running.
    QTest::newRow("out of turn") << QList<int> { 2 } << false << 2;
    QTest::newRow("left of the board") << QList<int> {} << true << -1;
    QTest::newRow("right of the board") << QList<int> {} << true << 6;
    QTest::newRow("far off the board") << QList<int> {} << true << 30;
    QTest::newRow("full column") << QList<int> { 1, 1, 1, 1, 1, 1 } << true << 1;
    // Seat 0 has four discs in column 0. Column 3 is empty and the seat is the one on turn, so the
    // finished match is the one reason left to refuse.
    QTest::newRow("after a win") << QList<int> { 0, 1, 0, 1, 0, 1, 0 } << true << 3;
}

void TestConnectFourRules::refusedMoves()
{
    QFETCH(QList<int>, before);
    QFETCH(bool, ownTurn);
    QFETCH(int, column);
    ConnectFourRules rules = played(before);
    const int turn = rules.currentTurn();
    const int discs = rules.discs();
    // A refusal is reported through the returned move. The disc count and the turn taken
    // beforehand must both be unchanged after it.
    const ConnectFourRules::Move move = rules.drop(ownTurn ? turn : 1 - turn, column);
    QVERIFY(!move.accepted);
    QCOMPARE(rules.discs(), discs);
    QCOMPARE(rules.currentTurn(), turn);
}

QTEST_APPLESS_MAIN(TestConnectFourRules)
#include "tst_connectfourrules.moc"

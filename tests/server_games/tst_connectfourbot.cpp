/*
 * Checks the Connect Four bot as a function that takes a board, a seat and a source of random
 * numbers and returns a column. Fixed positions pin down which columns it may pick, while whole
 * games run through playOut measure it against itself, random play and other strengths. The rules
 * object decides whose turn it is and whether a drop counts, so playOut needs only one choosing
 * function per seat. The random numbers come from generators with fixed seeds, so a failing game
 * can be replayed from its seed.
 */
#include "ConnectFourBot.h"

#include <QRandomGenerator>
#include <QTest>

using namespace lumeno::server;

namespace {

// Plays `columns` in turn from seat 0.
ConnectFourRules played(const QList<int> &columns)
{
    ConnectFourRules rules;
    // A refused drop is not reported here; choice() notices one because discs() then falls short
    // of the length of the list.
    for (int c : columns)
        rules.drop(rules.currentTurn(), c);
    return rules;
}

// The returned function holds a reference to g, so g must outlive it. Wrappers made from the same
// g continue one sequence. A bound of 0 gives 0 without drawing a number.
std::function<quint32(quint32)> seeded(QRandomGenerator &g)
{
    return [&g](quint32 bound) { return bound ? g.bounded(bound) : 0u; };
}

// Outcome of one game. legal turns false on a refused drop, or when a winning move is not credited
// to the seat that made it.
struct Result
{
    int winner = -1;
    int discs = 0;
    bool legal = true;
};

// One game from an empty board; `players[s]` chooses seat s's column.
Result playOut(const std::function<int(const ConnectFourRules &, int)> players[2], int first)
{
    ConnectFourRules rules;
    rules.setCurrentTurn(first);
    Result r;
    // Should the rules fail to end a full board of 36, a 37th drop is still tried: it is refused
    // and clears legal, or it is counted and againstItself rejects the total.
    while (!rules.finished() && r.discs <= 36) {
        const int seat = rules.currentTurn();
        const ConnectFourRules::Move move = rules.drop(seat, players[seat](rules, seat));
        if (!move.accepted) {
            r.legal = false;
            break;
        }
        ++r.discs;
        // The winner is whoever dropped the disc that made the line.
        if (move.wins && rules.winner() != seat)
            r.legal = false;
    }
    r.winner = rules.winner();
    return r;
}

} // namespace

class TestConnectFourBot : public QObject
{
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void variesBetweenEqualColumns();
    void againstItself();
    void againstRandomPlay();
    void dialEnds_data();
    void dialEnds();
    void strongestSeesADoubleThreat();
};

// Turns alternate from seat 0, so an even number of discs leaves seat 0 to move and an odd number
// seat 1.
void TestConnectFourBot::choice_data()
{
    // The board after `before` (seat 0 first); the bot plays for whoever is on turn.
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("allowed");
    QTest::newRow("empty board: a middle column") << QList<int> {} << QList<int> { 2, 3 };
    // Seat 0 has three in column 0 and seat 1 three in column 5; seat 0 is on turn and must finish
    // its own line instead of blocking.
    QTest::newRow("wins rather than blocks") << QList<int> { 0, 5, 0, 5, 0, 5 } << QList<int> { 0 };
    QTest::newRow("blocks a vertical three") << QList<int> { 5, 2, 5, 3, 5 } << QList<int> { 5 };
    QTest::newRow("blocks a horizontal three at its open end")
        << QList<int> { 1, 1, 2, 2, 3 } << QList<int> { 0, 4 };
    // Seat 1 holds columns 0 and 4 of the bottom row, so seat 0's three in columns 1 to 3 can no
    // longer grow.
    QTest::newRow("a three blocked at both ends: the centre again")
        << QList<int> { 1, 0, 2, 4, 3, 0 } << QList<int> { 2, 3 };
    // Seat 0 holds (4,1), (4,2) and (4,4): a disc of seat 1 in column 3 lands on (5,3) and lets
    // seat 0 close row 4 on top of it, so seat 1 takes the other middle column.
    QTest::newRow("does not hand over a win") << QList<int> { 2, 4, 2, 1, 1, 2, 4 } << QList<int> { 2 };
    // 35 discs fill all but the top cell of column 3, and seat 1 has to take it.
    QTest::newRow("one free cell left") << QList<int> { 2, 0, 2, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 2, 1, 4, 2, 2,
        3, 2, 3, 3, 3, 4, 4, 4, 4, 5, 4, 5, 5, 5, 5, 3, 5 }
                                        << QList<int> { 3 };
}

void TestConnectFourBot::choice()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, allowed);
    const ConnectFourRules rules = played(before);
    QCOMPARE(rules.discs(), before.size());
    QVERIFY(!rules.finished());
    // One generator serves all 20 choices, so each call sees different draws and a wrong column
    // among equals has a chance to show.
    QRandomGenerator g(7);
    for (int i = 0; i < 20; ++i) {
        const int c = ConnectFourBot::chooseColumn(rules, rules.currentTurn(), seeded(g));
        QVERIFY2(allowed.contains(c), qPrintable(QString::number(c)));
    }
}

void TestConnectFourBot::variesBetweenEqualColumns()
{
    ConnectFourRules rules;
    QRandomGenerator g(11);
    QSet<int> seen;
    for (int i = 0; i < 40; ++i)
        seen.insert(ConnectFourBot::chooseColumn(rules, 0, seeded(g)));
    // Exact equality works both ways: a third column fails, and so does a bot that sticks to one
    // of the two.
    QCOMPARE(seen, (QSet<int> { 2, 3 }));
}

void TestConnectFourBot::againstItself()
{
    QSet<QList<int>> openings;
    for (quint32 seed = 1; seed <= 200; ++seed) {
        QRandomGenerator g(seed);
        QList<int> opening;
        auto bot = [&](const ConnectFourRules &rules, int seat) {
            const int c = ConnectFourBot::chooseColumn(rules, seat, seeded(g));
            // Both seats run this lambda, so the list holds the first six columns of the game,
            // three from each side.
            if (opening.size() < 6)
                opening.append(c);
            return c;
        };
        const std::function<int(const ConnectFourRules &, int)> players[2] = { bot, bot };
        const Result r = playOut(players, int(seed % 2));
        QVERIFY2(r.legal, qPrintable(QStringLiteral("seed %1").arg(seed)));
        QVERIFY(r.discs <= 36);
        QVERIFY(r.winner >= 0 || r.discs == 36); // a line, or a full board
        openings.insert(opening);
    }
    QVERIFY(openings.size() > 10); // matches differ
}

void TestConnectFourBot::againstRandomPlay()
{
    int botWins = 0;
    const int games = 300;
    for (quint32 seed = 1; seed <= quint32(games); ++seed) {
        QRandomGenerator g(seed);
        auto bot = [&](const ConnectFourRules &rules, int seat) {
            return ConnectFourBot::chooseColumn(rules, seat, seeded(g));
        };
        auto random = [&](const ConnectFourRules &rules, int) {
            // Never empty here, since playOut asks for a column only while the game is unfinished.
            const QList<int> open = rules.playableColumns();
            return open[int(g.bounded(quint32(open.size())))];
        };
        const int botSeat = int(seed % 2);
        std::function<int(const ConnectFourRules &, int)> players[2];
        players[botSeat] = bot;
        players[1 - botSeat] = random;
        // Seat and first turn vary independently: seeds 1 to 4 give bot seats 1, 0, 1, 0 and first
        // seats 0, 1, 1, 0, so four seeds cover the four pairings.
        const Result r = playOut(players, int((seed / 2) % 2));
        QVERIFY2(r.legal, qPrintable(QStringLiteral("seed %1").arg(seed)));
        QVERIFY(r.winner >= 0 || r.discs == 36);
        botWins += r.winner == botSeat ? 1 : 0;
    }
    // Needs 270 wins of 300; a draw counts against the bot.
    QVERIFY2(botWins * 100 >= games * 90, qPrintable(QStringLiteral("%1 of %2").arg(botWins).arg(games)));
}

void TestConnectFourBot::dialEnds_data()
{
    QTest::addColumn<double>("strength");
    QTest::addColumn<double>("opponent"); // a dial, or -1 for the simple player
    QTest::addColumn<int>("minWins");
    QTest::addColumn<int>("maxLosses");
    // 30 games each, the first disc in turn.
    QTest::newRow("strongest against weakest") << 1.0 << 0.0 << 27 << 1;
    QTest::newRow("strongest against the simple player") << 1.0 << -1.0 << 21 << 5;
    QTest::newRow("middle against weakest") << 0.5 << 0.0 << 20 << 6;
}

void TestConnectFourBot::dialEnds()
{
    QFETCH(double, strength);
    QFETCH(double, opponent);
    QFETCH(int, minWins);
    QFETCH(int, maxLosses);
    int wins = 0, losses = 0;
    const int games = 30;
    for (quint32 seed = 1; seed <= quint32(games); ++seed) {
        QRandomGenerator g(seed * 7919);
        const int botSeat = int(seed % 2);
        std::function<int(const ConnectFourRules &, int)> players[2];
        players[botSeat] = [&](const ConnectFourRules &rules, int seat) {
            return ConnectFourBot::chooseColumn(rules, seat, strength, seeded(g));
        };
        players[1 - botSeat] = [&](const ConnectFourRules &rules, int seat) {
            // A negative dial picks the overload without a strength argument.
            return opponent < 0 ? ConnectFourBot::chooseColumn(rules, seat, seeded(g))
                                : ConnectFourBot::chooseColumn(rules, seat, opponent, seeded(g));
        };
        const Result r = playOut(players, int((seed / 2) % 2));
        QVERIFY(r.legal);
        wins += r.winner == botSeat ? 1 : 0;
        losses += r.winner == 1 - botSeat ? 1 : 0;
    }
    // A draw is neither a win nor a loss. With limits 27 and 1, 27 wins and 3 draws pass, but 28
    // wins and 2 losses fail.
    QVERIFY2(wins >= minWins && losses <= maxLosses,
        qPrintable(QStringLiteral("%1 won, %2 lost of %3").arg(wins).arg(losses).arg(games)));
}

void TestConnectFourBot::strongestSeesADoubleThreat()
{
    // Seat 0 holds the bottom row's columns 1 and 2 and plays next: a disc in column 3 makes
    // three in a row open at both ends, which seat 1 cannot block twice. The strongest sees it
    // every time.
    const ConnectFourRules rules = played({ 1, 5, 2, 5 });
    QRandomGenerator g(3);
    for (int i = 0; i < 20; ++i) {
        const int c = ConnectFourBot::chooseColumn(rules, 0, 1.0, seeded(g));
        QCOMPARE(c, 3);
        ConnectFourRules next = rules;
        next.drop(0, c);
        // Whatever seat 1 does next, seat 0 wins with its following disc.
        for (int reply : next.playableColumns()) {
            // Each reply is tried on its own copy. Reply 0 leaves column 4 to win, reply 4 leaves
            // column 0, and other replies leave both.
            ConnectFourRules after = next;
            after.drop(1, reply);
            bool wins = false;
            for (int col : after.playableColumns())
                wins = wins || after.wouldWin(0, col);
            QVERIFY2(wins, qPrintable(QStringLiteral("column %1, reply %2").arg(c).arg(reply)));
        }
    }
}

// No application object is created; choosing columns and applying the rules need no event loop
// here.
QTEST_APPLESS_MAIN(TestConnectFourBot)
#include "tst_connectfourbot.moc"

/*
 * Checks the rules of a four-player Mensch board and the bot that plays on it. Table rows place
 * pawns by progress, ask for a move, its path, the bot's choice or another roll, and compare the
 * answer with a fixed result. Other tests apply moves and watch the board change, up to whole
 * games between bots of unequal strength. One conversion runs through the numbers: player p's
 * progress n is square (6 * p + n) % 24 for n from 0 to 23, and 24 to 26 are that player's own end
 * squares.
 */
#include "MenschBot.h"
#include "MenschRules.h"

#include <QTest>

#include <random>

using namespace lumeno;
using namespace lumeno::server;

namespace {

// A pawn placed before the case: player, pawn, progress.
struct Put
{
    int player;
    int index;
    int progress;
};

// Sets pawns straight onto the board, with no dice or turns, so a row can start from any position.
// Pawns left out are at home, so an empty list is the opening position.
MenschRules board(const QList<Put> &puts)
{
    MenschRules r(4);
    for (const Put &p : puts)
        r.setProgress(p.player, p.index, p.progress);
    return r;
}

// Builds one expected path entry. The rows use level 0 for home, where position is the pawn's
// index, level 1 for the track, where it is the square from 0 to 23, and level 2 for the end
// squares, where it counts from 0.
PawnPositionClass at(int level, int position, int player)
{
    PawnPositionClass p;
    p.level = level;
    p.position = position;
    p.player = player;
    return p;
}

} // namespace

// QTest::addColumn and QFETCH pass row values through Qt's meta-type system. The macro specialises
// a global template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<Put>)
Q_DECLARE_METATYPE(QList<PawnPositionClass>)

class TestMenschRules : public QObject
{
    Q_OBJECT

private slots:
    void moves_data();
    void moves();
    void paths_data();
    void paths();
    void captureSendsHome();
    void rollsAgain_data();
    void rollsAgain();
    void dialEnds();
    void winner();
    void bot_data();
    void bot();
};

void TestMenschRules::moves_data()
{
    QTest::addColumn<QList<Put>>("puts");
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("dice");
    QTest::addColumn<int>("to"); // -1: not allowed
    QTest::addColumn<int>("victim"); // player captured, -1 none

    QTest::newRow("home, a five stays home") << QList<Put> {} << 1 << 0 << 5 << -1 << -1;
    QTest::newRow("home, a one stays home") << QList<Put> {} << 1 << 0 << 1 << -1 << -1;
    QTest::newRow("home, a six enters") << QList<Put> {} << 1 << 0 << 6 << 0 << -1;
    QTest::newRow("entry held by own pawn") << QList<Put> { { 1, 2, 0 } } << 1 << 0 << 6 << -1 << -1;
    QTest::newRow("entry held by another player: capture")
        << QList<Put> { { 0, 1, 6 } } << 1 << 0 << 6 << 0 << 0;
    QTest::newRow("walk") << QList<Put> { { 2, 0, 3 } } << 2 << 0 << 4 << 7 << -1;
    QTest::newRow("onto own pawn") << QList<Put> { { 2, 0, 3 }, { 2, 1, 7 } } << 2 << 0 << 4 << -1 << -1;
    // Only the landing square counts: 3 + 4 = 7 is allowed although an own pawn on 5 lies between.
    QTest::newRow("past own pawn") << QList<Put> { { 2, 0, 3 }, { 2, 1, 5 } } << 2 << 0 << 4 << 7 << -1;
    // Player 3 enters at square 18; progress 10 is square 4, where player 0's progress 4 stands.
    QTest::newRow("capture across square 0")
        << QList<Put> { { 3, 0, 8 }, { 0, 2, 4 } } << 3 << 0 << 2 << 10 << 0;
    QTest::newRow("into the end squares") << QList<Put> { { 0, 0, 21 } } << 0 << 0 << 4 << 25 << -1;
    // The last end square is 26 and needs an exact roll: 20 + 6 fits, while 22 + 5 and 24 + 3 both
    // make 27 and give no move at all.
    QTest::newRow("exactly onto the last end square")
        << QList<Put> { { 0, 0, 20 } } << 0 << 0 << 6 << 26 << -1;
    QTest::newRow("overshoot") << QList<Put> { { 0, 0, 22 } } << 0 << 0 << 5 << -1 << -1;
    QTest::newRow("inside the end squares") << QList<Put> { { 0, 0, 24 } } << 0 << 0 << 2 << 26 << -1;
    QTest::newRow("overshoot inside the end squares")
        << QList<Put> { { 0, 0, 24 } } << 0 << 0 << 3 << -1 << -1;
    QTest::newRow("onto own pawn on an end square")
        << QList<Put> { { 0, 0, 23 }, { 0, 1, 25 } } << 0 << 0 << 2 << -1 << -1;
    // Square 22 of player 0's lap is also on player 1's track; no capture on end squares.
    QTest::newRow("end squares are nobody else's")
        << QList<Put> { { 0, 0, 22 }, { 1, 0, 19 } } << 0 << 0 << 3 << 25 << -1;
}

// Asks for the move without applying it. A row with to = -1 ends after the validity check, because
// a refused move has no target or victim to compare.
void TestMenschRules::moves()
{
    QFETCH(QList<Put>, puts);
    QFETCH(int, player);
    QFETCH(int, index);
    QFETCH(int, dice);
    QFETCH(int, to);
    QFETCH(int, victim);
    const MenschRules r = board(puts);
    const MenschRules::Move m = r.moveFor({ player, index }, dice);
    QCOMPARE(m.valid(), to >= 0);
    if (to < 0)
        return;
    QCOMPARE(m.to, to);
    QCOMPARE(m.captured, victim >= 0);
    if (victim >= 0)
        QCOMPARE(m.victim.player, victim);
}

void TestMenschRules::paths_data()
{
    QTest::addColumn<QList<Put>>("puts");
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("dice");
    QTest::addColumn<QList<PawnPositionClass>>("path");

    QTest::newRow("leaving home") << QList<Put> {} << 1 << 1 << 6
                                  << QList<PawnPositionClass> { at(0, 1, 1), at(1, 6, 1) };
    QTest::newRow("leaving home onto another pawn")
        << QList<Put> { { 2, 2, 12 } } << 0 << 0 << 6
        << QList<PawnPositionClass> { at(0, 0, 0), at(1, 0, 2), at(0, 2, 2) };
    // The starting square is part of the path, so a roll of 3 gives four entries: progress 2 to 5
    // of player 1 are squares 8 to 11.
    QTest::newRow("three squares") << QList<Put> { { 1, 0, 2 } } << 1 << 0 << 3
                                   << QList<PawnPositionClass> { at(1, 8, 1), at(1, 9, 1), at(1, 10, 1),
                                          at(1, 11, 1) };
    QTest::newRow("across square 0") << QList<Put> { { 3, 0, 5 } } << 3 << 0 << 2
                                     << QList<PawnPositionClass> { at(1, 23, 3), at(1, 0, 3), at(1, 1, 3) };
    // Progress 22 and 23 of player 1 are squares 4 and 5, the end of the lap just before its entry
    // square 6; progress 24 and 25 become level 2, positions 0 and 1.
    QTest::newRow("into the end squares")
        << QList<Put> { { 1, 0, 22 } } << 1 << 0 << 3
        << QList<PawnPositionClass> { at(1, 4, 1), at(1, 5, 1), at(2, 0, 1), at(2, 1, 1) };
    // Player 3's progress 11 is square 29 % 24 = 5, where 3 + 2 lands. The captured pawn is shown
    // on that square, then at home, and only then does the moving pawn arrive.
    QTest::newRow("capture on the last square")
        << QList<Put> { { 0, 1, 3 }, { 3, 0, 11 } } << 0 << 1 << 2
        << QList<PawnPositionClass> { at(1, 3, 0), at(1, 4, 0), at(1, 5, 3), at(0, 0, 3), at(1, 5, 0) };
    QTest::newRow("passing another pawn captures nothing")
        << QList<Put> { { 0, 1, 3 }, { 3, 0, 11 } } << 0 << 1 << 3
        << QList<PawnPositionClass> { at(1, 3, 0), at(1, 4, 0), at(1, 5, 0), at(1, 6, 0) };
}

void TestMenschRules::paths()
{
    QFETCH(QList<Put>, puts);
    QFETCH(int, player);
    QFETCH(int, index);
    QFETCH(int, dice);
    QFETCH(QList<PawnPositionClass>, path);
    const MenschRules r = board(puts);
    const QList<PawnPositionClass> got = MenschRules::path(r.moveFor({ player, index }, dice));
    QCOMPARE(got.size(), path.size());
    for (int i = 0; i < got.size(); ++i) {
        QVERIFY2(got[i].level == path[i].level && got[i].position == path[i].position
                && got[i].player == path[i].player,
            qPrintable(QStringLiteral("entry %1: %2/%3/%4")
                           .arg(i)
                           .arg(got[i].level)
                           .arg(got[i].position)
                           .arg(got[i].player)));
    }
}

void TestMenschRules::captureSendsHome()
{
    MenschRules r = board({ { 0, 1, 3 }, { 3, 2, 11 } });
    // Both pawns meet on square 5. moveFor() leaves the board as it is; apply() carries out the
    // step and the sending home together.
    r.apply(r.moveFor({ 0, 1 }, 2));
    QCOMPARE(r.progress(0, 1), 5);
    QCOMPARE(r.progress(3, 2), MenschRules::kHome);
    // Home again, it needs a six like any other pawn.
    QVERIFY(!r.moveFor({ 3, 2 }, 5).valid());
    QVERIFY(r.moveFor({ 3, 2 }, 6).valid());
}

// A win needs all three pawns on end squares. The third starts at 23, the last track square, so
// nobody has won until 3 more steps bring it to 26.
void TestMenschRules::winner()
{
    MenschRules r = board({ { 2, 0, 24 }, { 2, 1, 25 }, { 2, 2, 23 } });
    QCOMPARE(r.winner(), -1);
    r.apply(r.moveFor({ 2, 2 }, 3));
    QCOMPARE(r.progress(2, 2), 26);
    QCOMPARE(r.winner(), 2);
}

// The rows fix the bot's order of preference: capture, then leave home, then the furthest pawn
// that lands out of reach, then the furthest that can move.
void TestMenschRules::bot_data()
{
    QTest::addColumn<QList<Put>>("puts");
    QTest::addColumn<int>("dice");
    QTest::addColumn<int>("index"); // player 0's pawn the bot moves

    // Pawn 0 at progress 2 can take player 1's pawn at square 8 with a six; pawn 2 could enter.
    QTest::newRow("a capture before leaving home") << QList<Put> { { 0, 0, 2 }, { 1, 0, 2 } } << 6 << 0;
    QTest::newRow("leaving home before walking") << QList<Put> { { 0, 0, 10 } } << 6 << 1;
    // Pawn 0 (square 11) would land on square 13, three ahead of player 1's pawn on square 10;
    // pawn 1 (square 5) lands on 7, out of everyone's reach. Pawn 2 cannot move.
    QTest::newRow("the furthest safe pawn")
        << QList<Put> { { 0, 0, 11 }, { 0, 1, 5 }, { 0, 2, 26 }, { 1, 0, 4 } } << 2 << 1;
    // Player 1's pawn on square 7 reaches both 12 and 9.
    QTest::newRow("the furthest when none is safe")
        << QList<Put> { { 0, 0, 11 }, { 0, 1, 8 }, { 0, 2, 26 }, { 1, 0, 1 } } << 1 << 0;
    // Square 6 is player 1's entry square, and player 1 has pawns at home.
    QTest::newRow("a pawn that would wait on an entry square is in reach")
        << QList<Put> { { 0, 0, 4 }, { 0, 1, 3 }, { 0, 2, 26 } } << 2 << 1;
}

void TestMenschRules::bot()
{
    QFETCH(QList<Put>, puts);
    QFETCH(int, dice);
    QFETCH(int, index);
    const MenschRules r = board(puts);
    // Unlike dialEnds(), this passes no strength or random source, and each row expects one
    // definite pawn from the defaults.
    const MenschRules::Move m = MenschBot::choose(r, r.movesFor(0, dice));
    QVERIFY(m.valid());
    QCOMPARE(m.pawn.index, index);
}

// Two separate reasons give another roll: a six, unless it won the game, and having no pawn on the
// track, which allows up to three rolls while nothing moves.
void TestMenschRules::rollsAgain_data()
{
    QTest::addColumn<QList<Put>>("puts");
    QTest::addColumn<int>("dice");
    QTest::addColumn<int>("rolls"); // rolls of this turn, this one included
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("again");

    const QList<Put> home {};
    const QList<Put> out { { 0, 0, 5 } };
    const QList<Put> endOnly { { 0, 0, 24 }, { 0, 1, 25 } };
    QTest::newRow("a six after a move") << out << 6 << 1 << true << true;
    QTest::newRow("a six that moved nothing") << out << 6 << 1 << false << true;
    QTest::newRow("a pawn out, a miss") << out << 3 << 1 << true << false;
    QTest::newRow("all home, first miss") << home << 2 << 1 << false << true;
    QTest::newRow("all home, second miss") << home << 5 << 2 << false << true;
    QTest::newRow("all home, third miss") << home << 4 << 3 << false << false;
    QTest::newRow("home and end squares count as no pawn out") << endOnly << 1 << 1 << false << true;
    QTest::newRow("an end square pawn moved") << endOnly << 1 << 1 << true << false;
    QTest::newRow("the winning six") << QList<Put> { { 0, 0, 24 }, { 0, 1, 25 }, { 0, 2, 26 } } << 6 << 1
                                     << true << false;
}

void TestMenschRules::rollsAgain()
{
    QFETCH(QList<Put>, puts);
    QFETCH(int, dice);
    QFETCH(int, rolls);
    QFETCH(bool, moved);
    QFETCH(bool, again);
    QCOMPARE(board(puts).rollsAgain(0, dice, rolls, moved), again);
}

void TestMenschRules::dialEnds()
{
    // The strongest bot against three of the weakest, whole games with the rules' rolls: it
    // wins far more than its quarter, though the dice decide much.
    std::mt19937 rng(11);
    // Dice and bots draw from this one seeded generator, so the order of calls affects the result.
    // mt19937 with % gives the same numbers on every platform, which a standard distribution need
    // not. A bound of 0 avoids the division.
    const auto random = [&rng](quint32 bound) { return bound ? quint32(rng() % bound) : 0u; };
    int strongWins = 0;
    const int games = 1200;
    for (int g = 0; g < games; ++g) {
        MenschRules r;
        // Player 0 opens every game, so the strong seat rotates: each seat has it in 300 of the
        // 1200 games, which evens out any gain from opening.
        const int strong = g % 4;
        int player = 0;
        // The cap stops a game that does not finish; the winner check after the loop then fails
        // instead of the test hanging.
        for (int turns = 0; r.winner() < 0 && turns < 5000; ++turns) {
            for (int rolls = 1;; ++rolls) {
                const int dice = 1 + int(random(6));
                const QList<MenschRules::Move> moves = r.movesFor(player, dice);
                if (!moves.isEmpty())
                    r.apply(MenschBot::choose(r, moves, player == strong ? 1.0 : 0.0, random));
                if (r.winner() >= 0 || !r.rollsAgain(player, dice, rolls, !moves.isEmpty()))
                    break;
            }
            player = (player + 1) % 4;
        }
        QVERIFY(r.winner() >= 0);
        strongWins += r.winner() == strong ? 1 : 0;
    }
    // 38 percent of 1200 is 456 wins, against about 300 for a seat of equal strength.
    QVERIFY2(strongWins >= games * 38 / 100, qPrintable(QString::number(strongWins)));
}

QTEST_GUILESS_MAIN(TestMenschRules)
#include "tst_menschrules.moc"

/*
 * Feeds server messages as JSON to a MenschEventManager and checks what it then shows and sends:
 * pawn records and their drawn spots, dice, lights, countdown, toasts and replies. Game ties the
 * parts together: it fills the shared MatchState, then builds the page, whose listener in the
 * fixture receives the messages. Moves are queued on receipt and drawn as FrameClock is stepped by
 * hand, so a test must step frames before it reads the outcome. The small builders above Game make
 * the messages, and the data tables describe boards as pawns to place and records to expect.
 */
#include "MatchTestSupport.h"
#include "games/mensch/MenschEventManager.h"
#include "protocol/records/MenschClass.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using States = MenschEventManager::PawnStates;
using Record = MenschMoveReader::Record;

namespace {

// Level 0 is home, with position 0 to 2; level 1 is the shared track, with squares 0 to 23; level
// 2 is the seat's end squares, again 0 to 2. So at(1, 12, 2) is seat 2 on track square 12.
PawnPositionClass at(int level, int position, int player)
{
    PawnPositionClass p;
    p.level = level;
    p.position = position;
    p.player = player;
    return p;
}

// The first entry is where the pawn stands now and the following ones are the places it passes, so
// a walk of three squares takes four entries.
MenschClass path(const QList<PawnPositionClass> &moves)
{
    MenschClass m;
    m.gameRequest = Codes::GAME_REQUEST_MCH_MOVE_PAWN;
    m.pawnsMoves = moves;
    return m;
}

// Timer messages carry their seat in position, while turn messages carry it in currentTurn. That
// is why turn calls pass 0 in between.
MenschClass code(int gameRequest, int position = 0, int currentTurn = 0)
{
    MenschClass m;
    m.gameRequest = gameRequest;
    m.position = position;
    m.currentTurn = currentTurn;
    return m;
}

// rollFor is in milliseconds. Movable pawns are named by where they stand, not by their index.
MenschClass roll(int face, int rollFor, const QList<PawnPositionClass> &movable)
{
    MenschClass m;
    m.gameRequest = Codes::GAME_REQUEST_MCH_ROLL_DICE;
    m.diceValue = face;
    m.rollFor = rollFor;
    m.movablePawns = movable;
    return m;
}

// A four-seat match where the local player holds `mySeat`.
struct Game
{
    // Declared before the page, so it is built first and destroyed last, and the page has its
    // fixture for its whole life.
    MatchFixture f;
    std::unique_ptr<MenschEventManager> page;
    explicit Game(int mySeat = 0)
    {
        MatchState::instance().setPlayerIDs(QList<int> { 100, 101, 102, 103 });
        MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("a_long_gamer_tag"), QStringLiteral("bee"),
            QStringLiteral("ninechars"), QStringLiteral("eightchr") });
        MatchState::instance().setPosition(mySeat);
        page = std::make_unique<MenschEventManager>();
    }
    void feed(const MenschClass &m) { f.listener->OnMessageReceived(*JsonHelper::GetUtf8(m)); }
    // Steps frames until the move queue is drawn.
    void settle()
    {
        // Both conditions matter, because the page can be waiting between two moves with entries
        // still queued. The cap of 2000 frames, about 33 seconds of game time, keeps a stuck queue
        // from hanging the test; the caller's own checks then fail.
        for (int i = 0;
             i < 2000 && (page->pawnState() != States::WAITING || !page->pawnMovesList().isEmpty()); ++i)
            FrameClock::instance().step(1.0 / 60.0);
    }
    // Decodes each written message and counts those with this code. The result is dereferenced
    // unchecked, so everything in f.written must decode as a MenschClass.
    int sent(int gameRequest) const
    {
        int n = 0;
        for (const QByteArray &b : f.written)
            n += JsonHelper::GetObject<MenschClass>(b)->gameRequest == gameRequest ? 1 : 0;
        return n;
    }
    // Puts pawn k of `player` on track square `square` the way the server would: out of home,
    // then a walk from the entry square.
    void place(int player, int k, int square)
    {
        // Entry squares are six apart: 0, 6, 12 and 18 for seats 0 to 3. The pawn has to arrive
        // there before the walk is fed, because a path is matched against the records as they
        // stand.
        feed(path({ at(0, k, player), at(1, 6 * player, player) }));
        settle();
        QList<PawnPositionClass> walk { at(1, 6 * player, player) };
        // The track is a ring of 24, so the step wraps: seat 3 going to square 6 runs 18 to 23,
        // then 0 to 6. The target must be within 0 to 23 or the loop never ends.
        for (int s = 6 * player; s != square;) {
            s = (s + 1) % 24;
            walk.append(at(1, s, player));
        }
        // When the target is the entry square itself the list holds just the start, and there is
        // nothing to walk.
        if (walk.size() > 1)
            feed(path(walk));
        settle();
    }
};

// A pawn to set on the track before the tested message arrives.
struct Put
{
    int player;
    int index;
    int square;
};

// The record a pawn must have once the queue is drawn.
struct Expect
{
    int player;
    int index;
    int level;
    int position;
};

} // namespace

// Test table columns travel through QVariant, so these list types need to be known to the
// meta-type system. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Put>)
Q_DECLARE_METATYPE(QList<Expect>)
Q_DECLARE_METATYPE(QList<PawnPositionClass>)

class TestMensch : public QObject
{
    Q_OBJECT

private slots:
    void opening();
    void interpretation_data();
    void interpretation();
    void walkSendsOneFinished_data();
    void walkSendsOneFinished();
    void rollTimes_data();
    void rollTimes();
    void movablePawnsGlowAndTap();
    void diceTap();
    void ownTurnLightsAndToast();
    void turnOfAnotherSeat();
    void countdown_data();
    void countdown();
    void winner();
    void undecodableMessageKeepsTheQueue();
};

void TestMensch::opening()
{
    Game g(2);
    QCOMPARE(g.f.listener, g.page.get());
    QCOMPARE(g.f.gameReadies, 1);
    QCOMPARE(g.page->names().size(), 4);
    // Names longer than eight characters keep their first seven plus three dots: the nine of
    // "ninechars" are cut, the eight of "eightchr" are not.
    QCOMPARE(g.page->names()[0], QStringLiteral("a_long_..."));
    QCOMPARE(g.page->names()[1], QStringLiteral("bee"));
    QCOMPARE(g.page->names()[2], QStringLiteral("ninecha..."));
    QCOMPARE(g.page->names()[3], QStringLiteral("eightchr"));
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 3; ++k) {
            // Pawn k starts on home place k. Drawn pawns use one flat index, 3 * seat + k, so pawn
            // 1 of seat 2 is number 7.
            QCOMPARE(g.page->pawns()[p][k], (Record { 0, k }));
            QCOMPARE(g.page->pawnImage()->at(3 * p + k).at, g.page->pawnPlaceCoordinates(0, 3 * p + k));
        }
    }
    for (int i = 0; i < 12; ++i)
        QVERIFY(!g.page->endLit(i));
    // Every place has its own spot on the board, and the local seat sits at the bottom left.
    QSet<QPair<int, int>> spots;
    // There are 12 home places, 24 track squares and 12 end squares. The set drops duplicates, so
    // a size of 48 means no two places share a spot, even when rounded to a tenth of a unit.
    for (int level = 0; level < 3; ++level) {
        for (int i = 0; i < (level == 1 ? 24 : 12); ++i) {
            const QPointF p = g.page->pawnPlaceCoordinates(level, i);
            QVERIFY(p.x() > 0 && p.x() < 10 && p.y() > 0 && p.y() < 10);
            spots.insert({ qRound(p.x() * 10), qRound(p.y() * 10) });
        }
    }
    QCOMPARE(spots.size(), 48);
    // Square 12 is the entry of seat 2, the local one here. With y growing downwards, x below 5
    // and y above 5 is the lower left quarter of the ten by ten board.
    const QPointF entry = g.page->pawnPlaceCoordinates(1, 12);
    QVERIFY(entry.x() < 5 && entry.y() > 5);
    QCOMPARE(g.page->seatCorners()[2].toInt(), 0);
}

void TestMensch::interpretation_data()
{
    // Each row gives the pawns to place, the path to feed, the number of moves it must queue and
    // the records expected after drawing.
    QTest::addColumn<QList<Put>>("puts");
    QTest::addColumn<QList<PawnPositionClass>>("moves");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QList<Expect>>("after");

    QTest::newRow("leaving home") << QList<Put> {} << QList<PawnPositionClass> { at(0, 1, 2), at(1, 12, 2) }
                                  << 1 << QList<Expect> { { 2, 1, 1, 12 }, { 2, 0, 0, 0 }, { 2, 2, 0, 2 } };
    // The middle entry names the occupant, seat 3, and the last one its home place. That makes two
    // moves: seat 3's pawn goes back home and seat 1's pawn takes square 6.
    QTest::newRow("entering onto an occupied entry square")
        << QList<Put> { { 3, 2, 6 } } << QList<PawnPositionClass> { at(0, 0, 1), at(1, 6, 3), at(0, 2, 3) }
        << 2 << QList<Expect> { { 1, 0, 1, 6 }, { 3, 2, 0, 2 } };
    QTest::newRow("three squares") << QList<Put> { { 1, 0,
        8 } } << QList<PawnPositionClass> { at(1, 8, 1), at(1, 9, 1), at(1, 10, 1), at(1, 11, 1) }
                                   << 3 << QList<Expect> { { 1, 0, 1, 11 } };
    // Square 5 is the last one before seat 1's entry at 6, so after a full round the path turns
    // from the track into level 2.
    QTest::newRow("into the end squares")
        << QList<Put> { { 1, 0, 4 } }
        << QList<PawnPositionClass> { at(1, 4, 1), at(1, 5, 1), at(2, 0, 1), at(2, 1, 1) } << 3
        << QList<Expect> { { 1, 0, 2, 1 } };
    // The step from 4 to 4 queues nothing, so four entries give two moves, 3 to 4 and 4 to 5.
    QTest::newRow("a repeated square is skipped")
        << QList<Put> { { 0, 2, 3 } }
        << QList<PawnPositionClass> { at(1, 3, 0), at(1, 4, 0), at(1, 4, 0), at(1, 5, 0) } << 2
        << QList<Expect> { { 0, 2, 1, 5 } };
    // A capture takes three entries: the other seat's pawn on the square, its home place, then the
    // mover on that square. Together with the step to 4 this queues three moves.
    QTest::newRow("capture at the end of a walk")
        << QList<Put> { { 0, 1, 3 }, { 3, 0, 5 } }
        << QList<PawnPositionClass> { at(1, 3, 0), at(1, 4, 0), at(1, 5, 3), at(0, 0, 3), at(1, 5, 0) } << 3
        << QList<Expect> { { 0, 1, 1, 5 }, { 3, 0, 0, 0 } };
    // The mover's landing entry is absent, so the capture is dropped whole: seat 0 stops on 4 and
    // seat 3 keeps square 5.
    QTest::newRow("a capture without its two entries ends the list")
        << QList<Put> { { 0, 1, 3 }, { 3, 0, 5 } }
        << QList<PawnPositionClass> { at(1, 3, 0), at(1, 4, 0), at(1, 5, 3), at(0, 0, 3) } << 1
        << QList<Expect> { { 0, 1, 1, 4 }, { 3, 0, 1, 5 } };
    QTest::newRow("a single entry is ignored")
        << QList<Put> {} << QList<PawnPositionClass> { at(0, 1, 2) } << 0 << QList<Expect> { { 2, 1, 0, 1 } };
    // All of seat 1's pawns are at home, so none stands on square 7 where the path begins.
    QTest::newRow("a start that matches no pawn moves nobody")
        << QList<Put> {} << QList<PawnPositionClass> { at(1, 7, 1), at(1, 8, 1) } << 0
        << QList<Expect> { { 1, 0, 0, 0 }, { 1, 1, 0, 1 }, { 1, 2, 0, 2 } };
}

void TestMensch::interpretation()
{
    QFETCH(QList<Put>, puts);
    QFETCH(QList<PawnPositionClass>, moves);
    QFETCH(int, queued);
    QFETCH(QList<Expect>, after);
    Game g(0);
    // Later pawns are placed with the earlier ones already on the board, in the order of the list.
    for (const Put &p : puts)
        g.place(p.player, p.index, p.square);
    g.feed(path(moves));
    // Matching uses the records as they stand; nothing changes before a move is drawn.
    QCOMPARE(g.page->pawnMovesList().size(), queued);
    g.settle();
    for (const Expect &e : after)
        QCOMPARE(g.page->pawns()[e.player][e.index], (Record { e.level, e.position }));
    for (const Expect &e : after) {
        // Home and end places are numbered across the seats, three apiece, while track squares are
        // shared. End square 1 of seat 1 is place 4, but track square 11 is simply 11. This
        // catches a pawn whose record is right but whose picture is elsewhere.
        const int place
            = e.level == 0 ? 3 * e.player + e.index : (e.level == 2 ? 3 * e.player + e.position : e.position);
        QCOMPARE(
            g.page->pawnImage()->at(3 * e.player + e.index).at, g.page->pawnPlaceCoordinates(e.level, place));
    }
}

void TestMensch::walkSendsOneFinished_data()
{
    QTest::addColumn<int>("turn");
    QTest::addColumn<int>("finished");
    // The local seat is 1 in both rows. The pawn moves the same way in each, but the finished
    // message is due just when the turn is the local seat's.
    QTest::newRow("local seat on turn") << 1 << 1;
    QTest::newRow("another seat on turn") << 2 << 0;
}

void TestMensch::walkSendsOneFinished()
{
    QFETCH(int, turn);
    QFETCH(int, finished);
    Game g(1);
    g.place(1, 0, 8);
    g.feed(code(Codes::GAME_REQUEST_GB_CHANGE_TURN, 0, turn));
    // Drops whatever was sent while the pawn was being placed, so the counts below belong to this
    // walk.
    g.f.written.clear();
    g.feed(path({ at(1, 8, 1), at(1, 9, 1), at(1, 10, 1), at(1, 11, 1) }));
    QCOMPARE(g.page->pawnMovesList().size(), 3);
    // One move at a time: the second starts only after the first arrived.
    QList<int> squares;
    // Same loop as settle(), but it looks after every frame: no finished message may go out before
    // the last square is drawn, and it must be there on the very frame the queue empties.
    for (int i = 0;
         i < 2000 && (g.page->pawnState() != States::WAITING || !g.page->pawnMovesList().isEmpty()); ++i) {
        FrameClock::instance().step(1.0 / 60.0);
        const int square = g.page->pawns()[1][0].position;
        if (squares.isEmpty() || squares.last() != square)
            squares.append(square);
        const bool drawn = g.page->pawnState() == States::WAITING && g.page->pawnMovesList().isEmpty();
        QCOMPARE(g.sent(Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED), drawn ? finished : 0);
    }
    QCOMPARE(squares, (QList<int> { 8, 9, 10, 11 }));
    // Half a second more, to show that the message is not repeated.
    MatchFixture::frames(30);
    QCOMPARE(g.sent(Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED), finished);
}

void TestMensch::rollTimes_data()
{
    QTest::addColumn<int>("rollFor");
    QTest::addColumn<double>("seconds");
    // Whole seconds count and the rest is dropped: 1500 ms gives 1, 2600 ms gives 2 and 900 ms
    // gives 0.
    QTest::newRow("1500 ms: one second") << 1500 << 1.0;
    QTest::newRow("2600 ms: two seconds") << 2600 << 2.0;
    QTest::newRow("900 ms: at once") << 900 << 0.0;
}

void TestMensch::rollTimes()
{
    QFETCH(int, rollFor);
    QFETCH(double, seconds);
    Game g(0);
    g.feed(code(Codes::GAME_REQUEST_GB_CHANGE_TURN, 0, 3));
    g.feed(roll(4, rollFor, {}));
    // An eighth has an exact binary value, so the sums carry no rounding error. For one second the
    // loop checks seven steps with the dice still rolling, and the eighth step must stop it.
    const double dt = 0.125;
    for (double t = dt; t < seconds - 1e-9; t += dt) {
        FrameClock::instance().step(dt);
        QVERIFY2(g.page->diceRolling(), qPrintable(QString::number(t)));
    }
    // With zero seconds no frame is stepped at all: the message itself must leave the dice at
    // rest.
    if (seconds > 0)
        FrameClock::instance().step(dt);
    QVERIFY(!g.page->diceRolling());
    QCOMPARE(g.page->diceFace(), 4);
    QCOMPARE(g.page->diceRotation(), 0.0);
    QCOMPARE(g.page->diceScale(), 1.0);
}

void TestMensch::movablePawnsGlowAndTap()
{
    Game g(2);
    g.place(2, 1, 15);
    g.feed(code(Codes::GAME_REQUEST_GB_CHANGE_TURN, 0, 2));
    // The server names pawn 0 at home and pawn 1 on square 15; pawn 2 stays dark.
    g.feed(roll(6, 1000, { at(0, 0, 2), at(1, 15, 2) }));
    // Pawns stay dark while the dice is still rolling.
    QVERIFY(!g.page->pawnGlows(6));
    // One frame more than the 60 of a second, so that rounding in the sum of sixtieths cannot
    // leave the roll unfinished.
    MatchFixture::frames(61);
    QVERIFY(g.page->pawnGlows(6) && g.page->pawnTappable(6));
    QVERIFY(g.page->pawnGlows(7) && g.page->pawnTappable(7));
    QVERIFY(!g.page->pawnGlows(8) && !g.page->pawnTappable(8));
    for (int i = 0; i < 6; ++i)
        QVERIFY(!g.page->pawnGlows(i));
    g.f.written.clear();
    g.page->tapPawn(8); // dark: nothing
    QVERIFY(g.f.written.isEmpty());
    g.page->tapPawn(7);
    QCOMPARE(g.f.written.size(), 1);
    // The reply names the pawn by level and position, as the roll message did, and not by the
    // index that was tapped.
    const MenschClass sent = *JsonHelper::GetObject<MenschClass>(g.f.written[0]);
    QCOMPARE(sent.gameRequest, Codes::GAME_REQUEST_MCH_MOVE_PAWN);
    QVERIFY(sent.pawn);
    QCOMPARE(sent.pawn->level, 1);
    QCOMPARE(sent.pawn->position, 15);
    // One tap uses up the choice: every light goes out, so tapping pawn 6, which was allowed a
    // moment ago, sends nothing more.
    for (int i = 0; i < 12; ++i)
        QVERIFY(!g.page->pawnGlows(i) && !g.page->pawnTappable(i));
    g.page->tapPawn(6);
    QCOMPARE(g.f.written.size(), 1);

    // Another seat's roll lights nothing here.
    Game other(0);
    other.feed(code(Codes::GAME_REQUEST_GB_CHANGE_TURN, 0, 1));
    // The list even names a pawn of the local seat 0, yet the turn belongs to seat 1 and nothing
    // may glow.
    other.feed(roll(6, 1000, { at(0, 0, 1), at(0, 0, 0) }));
    MatchFixture::frames(61);
    for (int i = 0; i < 12; ++i)
        QVERIFY(!other.page->pawnGlows(i));
}

void TestMensch::diceTap()
{
    Game g(0);
    g.page->tapDice(); // before any turn
    QVERIFY(g.f.written.isEmpty());
    g.feed(code(Codes::GAME_REQUEST_GB_CHANGE_TURN, 0, 0));
    QVERIFY(g.page->diceTappable());
    // The first tap sends the request and starts the roll without waiting for an answer, which
    // makes the dice untappable, so the second tap is ignored.
    g.page->tapDice();
    g.page->tapDice();
    QCOMPARE(g.f.written.size(), 1);
    QCOMPARE(g.sent(Codes::GAME_REQUEST_MCH_ROLL_DICE), 1);
    QVERIFY(g.page->diceRolling());
    QVERIFY(!g.page->diceTappable());
}

void TestMensch::ownTurnLightsAndToast()
{
    Game g(3);
    g.feed(code(Codes::GAME_REQUEST_GB_CHANGE_TURN, 0, 3));
    QCOMPARE(g.f.toasts.size(), 1);
    QCOMPARE(g.f.toasts[0].first, LocalizationManager::GetLocalizedValue(QStringLiteral("YOUR_TURN")));
    QCOMPARE(g.f.toasts[0].second, MenschEventManager::kYourTurnToastSeconds);
    // The same seat rolling again (a six, another try) is not told again.
    g.feed(code(Codes::GAME_REQUEST_GB_CHANGE_TURN, 0, 3));
    QCOMPARE(g.f.toasts.size(), 1);
    QVERIFY(g.page->diceTappable());
    // Seat 3 owns end squares 9 to 11. The first lights with the message itself, the others one
    // after another.
    QList<bool> lit = { g.page->endLit(9), g.page->endLit(10), g.page->endLit(11) };
    QCOMPARE(lit, (QList<bool> { true, false, false }));
    // The second light is still off at 0.098 s and on at 0.1 s; the third is on by 0.231 s.
    FrameClock::instance().step(0.098);
    QVERIFY(!g.page->endLit(10));
    FrameClock::instance().step(0.002);
    QVERIFY(g.page->endLit(10) && !g.page->endLit(11));
    FrameClock::instance().step(0.131);
    QVERIFY(g.page->endLit(11));
    for (int i = 0; i < 9; ++i)
        QVERIFY(!g.page->endLit(i));
}

void TestMensch::turnOfAnotherSeat()
{
    Game g(0);
    g.feed(code(Codes::GAME_REQUEST_GB_CHANGE_TURN, 0, 0));
    // A roll time of 0 makes the pawns tappable at once. The 20 frames, a third of a second, are
    // for the three end lights to come on.
    g.feed(roll(6, 0, { at(0, 0, 0), at(0, 1, 0) }));
    MatchFixture::frames(20);
    QVERIFY(g.page->pawnTappable(0) && g.page->endLit(2));
    g.feed(code(Codes::GAME_REQUEST_GB_CHANGE_TURN, 0, 1));
    QVERIFY(!g.page->diceTappable());
    for (int i = 0; i < 12; ++i)
        QVERIFY(!g.page->pawnTappable(i));
    // The lights go out in the same order but faster: the first at once, the second by 0.03 s and
    // the third by 0.07 s.
    QVERIFY(!g.page->endLit(0) && g.page->endLit(1) && g.page->endLit(2));
    FrameClock::instance().step(0.03);
    QVERIFY(!g.page->endLit(1) && g.page->endLit(2));
    FrameClock::instance().step(0.04);
    QVERIFY(!g.page->endLit(2));
    g.f.written.clear();
    g.page->tapDice();
    g.page->tapPawn(0);
    QVERIFY(g.f.written.isEmpty());
    // The one toast is from the local seat's own turn; the change to seat 1 adds none.
    QCOMPARE(g.f.toasts.size(), 1);
}

void TestMensch::countdown_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("restart"); // a second 108 for the same seat after 3 s
    QTest::newRow("108 runs out in 15 steps") << false << false;
    QTest::newRow("108 then 109") << true << false;
    QTest::newRow("a new 108 restarts the slider at its own pace") << false << true;
}

void TestMensch::countdown()
{
    QFETCH(bool, cancel);
    QFETCH(bool, restart);
    Game g(0);
    g.feed(code(Codes::GAME_REQUEST_GB_SET_TIMER, 2));
    // The message fills the slider of the seat in its position field, here 2.
    QCOMPARE(g.page->sliderValue(2), 1.0);
    QVERIFY(g.page->timerContinue());
    FrameClock::instance().step(1.0);
    // Each whole second takes off 1/14.5, so the slider shows about 0.931 after the first.
    QVERIFY(qAbs(g.page->sliderValue(2) - (1.0 - 1.0 / 14.5)) < 1e-9);
    if (cancel) {
        g.feed(code(Codes::GAME_REQUEST_GB_CANCEL_TIMER, 2));
        QVERIFY(!g.page->timerContinue());
        QCOMPARE(g.page->sliderValue(2), 0.0);
        // Longer than a full countdown, so a step left over from the cancelled one would show.
        for (int i = 0; i < 20; ++i)
            FrameClock::instance().step(1.0);
        QCOMPARE(g.page->sliderValue(2), 0.0);
        return;
    }
    if (restart) {
        // Three seconds in, the slider is at 1 - 3/14.5, about 0.79, when the second message sets
        // it back to full. The two half seconds then bring this row to one step done, the same
        // point as the plain row, so both share the checks below.
        FrameClock::instance().step(1.0);
        FrameClock::instance().step(1.0);
        g.feed(code(Codes::GAME_REQUEST_GB_SET_TIMER, 2));
        FrameClock::instance().step(0.5);
        QCOMPARE(g.page->sliderValue(2), 1.0); // the old countdown's step does not land
        FrameClock::instance().step(0.5);
    }
    // 13 more steps leave a sliver, the 15th reaches 0 and it stays there.
    for (int i = 0; i < 13; ++i)
        FrameClock::instance().step(1.0);
    // After 14 steps 0.5/14.5 is left, about 0.034. A fifteenth full step would go below zero, so
    // the value is held at 0.
    QVERIFY(g.page->sliderValue(2) > 0.0 && g.page->sliderValue(2) < 0.05);
    FrameClock::instance().step(1.0);
    QCOMPARE(g.page->sliderValue(2), 0.0);
    FrameClock::instance().step(5.0);
    QCOMPARE(g.page->sliderValue(2), 0.0);
    QCOMPARE(g.page->sliderValue(0), 0.0);
}

void TestMensch::winner()
{
    Game g(1);
    MenschClass m = code(Codes::GAME_REQUEST_MCH_SHOW_WINNER);
    // Seat 3 differs from the local seat 1, so the check cannot pass by picking up the local seat.
    m.winner = 3;
    g.feed(m);
    QCOMPARE(SharedData::Winner, 3);
}

void TestMensch::undecodableMessageKeepsTheQueue()
{
    Game g(0);
    // This move is queued but not drawn yet, so any message that disturbs the queue shows in its
    // size.
    g.feed(path({ at(0, 1, 2), at(1, 12, 2) }));
    QCOMPARE(g.page->pawnMovesList().size(), 1);
    // Three kinds of bad input: JSON cut off in the middle, text that is no JSON, and valid JSON
    // naming square 99 and seat 9, outside the 24 squares and four seats, followed by an empty
    // entry.
    g.f.listener->OnMessageReceived("{\"gameRequest\":4,\"pawnsMoves\":[{\"level\":");
    g.f.listener->OnMessageReceived("not json at all");
    g.f.listener->OnMessageReceived(
        "{\"gameRequest\":4,\"pawnsMoves\":[{\"level\":1,\"position\":99,\"player\":9},{}]}");
    QCOMPARE(g.page->pawnMovesList().size(), 1);
    // The waiting move must still be drawn to its end afterwards.
    g.settle();
    QCOMPARE(g.page->pawns()[2][1], (Record { 1, 12 }));
}

// The test class is declared in this source file, so the moc output is included after it; without
// that its Q_OBJECT members would have no definitions.
QTEST_MAIN(TestMensch)
#include "tst_mensch.moc"

/*
 * Drives the Connect Four page through the messages a server would send and checks what it draws,
 * sends and plays. A test builds its own Game, which fills the shared MatchState first and then
 * creates the page, and the fixture collects written bodies, toasts, cues and disconnects. Records
 * made by the small builders are encoded, handed to the page's listener and waited for, since
 * decoding runs off the main thread. Falls and countdowns move on when a test steps frames, so
 * times here are frame counts multiplied by the frame length.
 */
#include "MatchTestSupport.h"
#include "games/connect_four/ConnectFourPlayGround.h"
#include "protocol/records/C4_data.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;

namespace {

using Cells = QList<QPoint>; // x = column, y = row

// Leaves every field but the request code at the record's default; the builders below start from
// it and add just what their request needs.
C4_data message(int gameRequest)
{
    C4_data d;
    d.gameRequest = gameRequest;
    return d;
}

// Column comes before row, the reverse of ConnectFourPlayGround::occupied. fill(4, 5, 0) is seat
// 0's disc at the bottom of column 4.
C4_data fill(int column, int row, int seat)
{
    C4_data d = message(Codes::GAME_REQUEST_C4_FILL_COLUMN);
    d.fillColumn = column;
    d.fillRow = row;
    d.fillWith = seat;
    return d;
}

C4_data turn(int seat)
{
    C4_data d = message(Codes::GAME_REQUEST_GB_CHANGE_TURN);
    d.currentTurn = seat;
    return d;
}

// The seat travels in position here, not in currentTurn as in a turn message.
C4_data timer(int seat)
{
    C4_data d = message(Codes::GAME_REQUEST_GB_SET_TIMER);
    d.position = seat;
    return d;
}

// A board 360 units wide (cells of 60) where the local player holds `mySeat`.
struct Game
{
    static constexpr double kCell = 60.0;
    // Declared before the page so that it is destroyed after it: members go in reverse order of
    // declaration.
    MatchFixture f;
    std::unique_ptr<ConnectFourPlayGround> page;
    explicit Game(int mySeat = 0, bool sharedQuitDialog = false)
        : f(sharedQuitDialog)
    {
        // Seats and names must stand in the shared state before the page is built; opening() reads
        // the names back without feeding anything.
        MatchState::instance().setPlayerIDs(QList<int> { 100, 101 });
        MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("seat_zero"), QStringLiteral("seat_one") });
        MatchState::instance().setPosition(mySeat);
        page = std::make_unique<ConnectFourPlayGround>();
        page->setBoardWidth(6 * kCell);
    }
    void feed(const C4_data &d) { feedBytes(*JsonHelper::GetUtf8(d)); }
    // Takes raw bytes and returns once decoding is done and applied. Without the wait a check
    // straight after it would still see the old state.
    void feedBytes(const QByteArray &b)
    {
        f.listener->OnMessageReceived(b);
        page->waitForDecoding();
    }
    // Discs that have landed already.
    void landed(const QList<C4_data> &fills)
    {
        for (const C4_data &d : fills)
            feed(d);
        // 1.5 s of frames. The longest fall, 300 units at 1500 units a second, needs 0.2 s. A
        // countdown already running moves on by the same 1.5 s.
        MatchFixture::frames(30, 0.05);
    }
    const C4Board::Cell &cell(int column, int row) const { return page->board()->cell(column, row); }
    // Collected column by column, rows from the top. The lists are compared in order, so expected
    // cells must be written in that order too.
    Cells hints() const
    {
        Cells out;
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 6; ++r)
                if (cell(c, r).hintVisible)
                    out.append(QPoint(c, r));
        return out;
    }
    QList<C4_data> sent() const
    {
        QList<C4_data> out;
        for (const QByteArray &b : f.written)
            out.append(*JsonHelper::GetObject<C4_data>(b));
        return out;
    }
};

// Maps a column to its expected row; a column not named gets row 5 and a negative row leaves the
// column out. { { 2, 4 } } gives (0, 5), (1, 5), (2, 4), (3, 5), (4, 5), (5, 5).
Cells bottomRowBut(const QMap<int, int> &columns)
{
    Cells out;
    for (int c = 0; c < 6; ++c) {
        const int row = columns.value(c, 5);
        if (row >= 0)
            out.append(QPoint(c, row));
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. One whose name ends in _data fills the table for its
// namesake, which then runs once per row.
class TestConnectFourPlayGround : public QObject
{
    Q_OBJECT

private slots:
    void opening();
    void taps_data();
    void taps();
    void hints_data();
    void hints();
    void turnHidesEveryHint();
    void countdown_data();
    void countdown();
    void discFalls_data();
    void discFalls();
    void winningLineTurnsGreen();
    void messagesApplyInArrivalOrder();
    void back_data();
    void back();
};

void TestConnectFourPlayGround::opening()
{
    // Seat 1 is the local player, which shows that the names follow the seat number and not who is
    // local.
    Game g(1);
    QCOMPARE(g.f.listener, g.page.get());
    QCOMPARE(g.f.gameReadies, 0); // this page sends no game-ready message
    QVERIFY(g.f.written.isEmpty());
    QCOMPARE(g.page->nameSeatOne(), QStringLiteral("seat_one"));
    QCOMPARE(g.page->nameSeatZero(), QStringLiteral("seat_zero"));
    QCOMPARE(g.page->currentTurn(), -1);
    QCOMPARE(g.page->sliderSeatOne(), 1.0);
    QCOMPARE(g.page->sliderSeatZero(), 1.0);
    // The board is empty, yet no column reports a landing row before a turn has been given.
    for (int c = 0; c < 6; ++c)
        QCOMPARE(g.page->landingRow(c), -1);
    // Column-major cells: entry 6c + r is column c, row r; row 0 at the top.
    const C4Board *b = g.page->board();
    QCOMPARE(b->rowCount(), 36);
    // Entry 17: column 2, row 5, so x is 120 and y is 300.
    const QModelIndex e = b->index(6 * 2 + 5);
    QCOMPARE(e.data(C4Board::ColumnRole).toInt(), 2);
    QCOMPARE(e.data(C4Board::RowRole).toInt(), 5);
    QCOMPARE(e.data(C4Board::XRole).toDouble(), 2 * Game::kCell);
    QCOMPARE(e.data(C4Board::YRole).toDouble(), 5 * Game::kCell);
    QVERIFY(g.hints().isEmpty());
}

void TestConnectFourPlayGround::taps_data()
{
    QTest::addColumn<int>("turnSeat"); // -2: no turn message yet
    QTest::addColumn<bool>("fullColumn");
    // False expects the toast in place of a message.
    QTest::addColumn<bool>("sends");
    QTest::newRow("before the first turn") << -2 << false << false;
    QTest::newRow("the opponent's turn") << 1 << false << false;
    QTest::newRow("own turn") << 0 << false << true;
    QTest::newRow("own turn, full column: the server decides") << 0 << true << true;
}

void TestConnectFourPlayGround::taps()
{
    QFETCH(int, turnSeat);
    QFETCH(bool, fullColumn);
    QFETCH(bool, sends);
    Game g(0);
    if (fullColumn)
        g.landed(
            { fill(4, 5, 0), fill(4, 4, 1), fill(4, 3, 0), fill(4, 2, 1), fill(4, 1, 0), fill(4, 0, 1) });
    if (turnSeat != -2)
        g.feed(turn(turnSeat));
    // Counted just before the tap, so the difference is the tap's own cue. It sounds for a refused
    // tap too.
    const int cues = g.f.plays(MatchFixture::A::TabButtonSound);
    g.page->tapColumn(4);
    QCOMPARE(g.f.plays(MatchFixture::A::TabButtonSound), cues + 1);
    if (!sends) {
        QVERIFY(g.f.written.isEmpty());
        QCOMPARE(g.f.toasts.size(), 1);
        QCOMPARE(g.f.toasts[0].first, QStringLiteral("It's not your turn!"));
        QCOMPARE(g.f.toasts[0].second, 1.0);
        return;
    }
    QVERIFY(g.f.toasts.isEmpty());
    QCOMPARE(g.f.written.size(), 1);
    // The exact body: the column alone, with neither row nor seat. Where the disc lands comes back
    // in the server's fill message.
    QCOMPARE(g.f.written[0], QByteArray(R"({"gameRequest":1,"fillColumn":4})"));
}

void TestConnectFourPlayGround::hints_data()
{
    QTest::addColumn<int>("mySeat");
    QTest::addColumn<int>("turnSeat");
    QTest::addColumn<QList<C4_data>>("before");
    QTest::addColumn<Cells>("expected");
    QTest::newRow("empty board: the bottom row") << 0 << 0 << QList<C4_data> {} << bottomRowBut({});
    QTest::newRow("after a disc in (2, 5)")
        << 0 << 0 << QList<C4_data> { fill(2, 5, 1) } << bottomRowBut({ { 2, 4 } });
    // Rows 5, 4 and 3 are taken, so the next disc would land in row 2.
    QTest::newRow("a stack of three")
        << 1 << 1 << QList<C4_data> { fill(5, 5, 0), fill(5, 4, 1), fill(5, 3, 0) }
        << bottomRowBut({ { 5, 2 } });
    QTest::newRow("a full column shows none") << 0 << 0
                                              << QList<C4_data> { fill(0, 5, 0), fill(0, 4, 1), fill(0, 3, 0),
                                                     fill(0, 2, 1), fill(0, 1, 0), fill(0, 0, 1) }
                                              << bottomRowBut({ { 0, -1 } });
    QTest::newRow("a fill of no seat still takes the cell")
        << 0 << 0 << QList<C4_data> { fill(3, 5, 7) } << bottomRowBut({ { 3, 4 } });
    QTest::newRow("the opponent's turn: none") << 0 << 1 << QList<C4_data> {} << Cells {};
    QTest::newRow("before any turn: none") << 0 << -2 << QList<C4_data> {} << Cells {};
}

void TestConnectFourPlayGround::hints()
{
    QFETCH(int, mySeat);
    QFETCH(int, turnSeat);
    QFETCH(QList<C4_data>, before);
    QFETCH(Cells, expected);
    Game g(mySeat);
    g.landed(before);
    // The turn must come before the highlight message: hints appear when the highlight arrives and
    // the local seat is on turn. In the row for the opponent's turn the highlight arrives as well
    // and shows nothing.
    if (turnSeat != -2)
        g.feed(turn(turnSeat));
    g.feed(message(Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER));
    QCOMPARE(g.hints(), expected);
    // The picture follows the local seat. Rows that expect no hints skip this loop.
    for (const QPoint &p : expected) {
        QCOMPARE(g.cell(p.x(), p.y()).hintPicture,
            mySeat == 1 ? ConnectFourPlayGround::hintColorPlayerTwo
                        : ConnectFourPlayGround::hintColorPlayerOne);
        QCOMPARE(g.page->landingRow(p.x()), p.y());
    }
}

void TestConnectFourPlayGround::turnHidesEveryHint()
{
    Game g(0);
    g.feed(turn(0));
    g.feed(message(Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER));
    QCOMPARE(g.hints().size(), 6);
    g.landed({ fill(1, 5, 0) });
    g.feed(message(Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER)); // hints of the disc's new state too
    // The hint at (1, 5) is still up under the disc and (1, 4) has joined it: 6 + 1. A highlight
    // does not clear older hints; the turn message below does.
    QCOMPARE(g.hints().size(), 7);
    g.feed(turn(1));
    QVERIFY(g.hints().isEmpty());
    QCOMPARE(g.page->currentTurn(), 1);
    QVERIFY(!g.page->myTurn());
    g.feed(turn(0));
    QVERIFY(g.hints().isEmpty()); // the next turn's 107 brings them back
}

void TestConnectFourPlayGround::countdown_data()
{
    QTest::addColumn<int>("seat");
    QTest::newRow("seat 1: the first slider") << 1;
    QTest::newRow("seat 0: the second slider") << 0;
}

void TestConnectFourPlayGround::countdown()
{
    QFETCH(int, seat);
    Game g(0);
    // Picks the slider by seat, so both rows run through the same steps; a lambda reads the value
    // afresh at each check.
    auto running = [&] { return seat == 1 ? g.page->sliderSeatOne() : g.page->sliderSeatZero(); };
    auto other = [&] { return seat == 1 ? g.page->sliderSeatZero() : g.page->sliderSeatOne(); };
    g.feed(timer(seat));
    QCOMPARE(running(), 1.0);
    MatchFixture::frames(1, 0.9);
    QCOMPARE(running(), 1.0); // the first step comes one second after the start
    MatchFixture::frames(1, 0.1);
    QVERIFY(qAbs(running() - (1.0 - 0.069)) < 1e-9);
    // Thirteen steps in all: 1 - 13 * 0.069 = 0.103, still above 0.05, so the countdown goes on.
    MatchFixture::frames(12, 1.0);
    QVERIFY(qAbs(running() - 0.103) < 1e-9);
    QVERIFY(g.page->countdownRunning(seat));
    MatchFixture::frames(1, 1.0);
    QVERIFY(qAbs(running() - 0.034) < 1e-9); // 14 steps: below 0.05, it stops
    QVERIFY(!g.page->countdownRunning(seat));
    MatchFixture::frames(5, 1.0);
    QVERIFY(qAbs(running() - 0.034) < 1e-9);
    QCOMPARE(other(), 1.0);

    // A new timer message restarts from full, for whichever seat it names.
    g.feed(timer(seat));
    QCOMPARE(running(), 1.0);
    MatchFixture::frames(3, 1.0);
    QVERIFY(qAbs(running() - (1.0 - 3 * 0.069)) < 1e-9);
    // Starting the other seat's countdown stops this one and puts its slider back to full, so the
    // two do not run together.
    g.feed(timer(1 - seat));
    QCOMPARE(running(), 1.0);
    QVERIFY(!g.page->countdownRunning(seat));
    MatchFixture::frames(2, 1.0);
    QCOMPARE(running(), 1.0);
    QVERIFY(qAbs(other() - (1.0 - 2 * 0.069)) < 1e-9);
}

void TestConnectFourPlayGround::discFalls_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("seat 0 to the bottom") << 0 << 3 << 5;
    QTest::newRow("seat 1 to row 2") << 1 << 0 << 2;
    QTest::newRow("the top row: no fall") << 0 << 5 << 0;
}

void TestConnectFourPlayGround::discFalls()
{
    QFETCH(int, seat);
    QFETCH(int, column);
    QFETCH(int, row);
    Game g(0);
    g.feed(fill(column, row, seat));
    // The cell counts as taken from the moment the message is applied, while the disc is still at
    // the top.
    QVERIFY(g.page->occupied(row, column));
    QCOMPARE(g.cell(column, row).disc, seat);
    QCOMPARE(g.cell(column, row).discY, 0.0); // the top row's height
    QCOMPARE(g.page->fallingCount(), 1);
    const double target = row * Game::kCell;
    const double dt = 0.02; // 30 units a frame
    // Row 5 is 300 units down and takes 10 frames, row 2 takes 4, the top row none.
    const int frames = int(std::ceil(target / (1500.0 * dt)));
    for (int i = 1; i <= frames; ++i) {
        MatchFixture::frames(1, dt);
        QCOMPARE(g.cell(column, row).discY, qMin(target, i * 1500.0 * dt));
    }
    // A disc for the top row is already in place but still counts as falling until a frame has
    // passed.
    if (frames == 0)
        MatchFixture::frames(1, dt);
    QCOMPARE(g.page->fallingCount(), 0);
    MatchFixture::frames(5, dt);
    QCOMPARE(g.cell(column, row).discY, target);
    // Landed discs keep to their cells when the board is laid out again.
    g.page->setBoardWidth(3 * Game::kCell);
    // Half the width makes cells of 30, so a disc in row 5 moves from 300 to 150.
    QCOMPARE(g.cell(column, row).discY, row * Game::kCell / 2);
}

void TestConnectFourPlayGround::winningLineTurnsGreen()
{
    Game g(0);
    g.landed({ fill(0, 5, 0), fill(1, 5, 0), fill(2, 5, 0), fill(0, 4, 1), fill(1, 4, 1) });
    g.feed(turn(0));
    g.feed(timer(0));
    g.feed(message(Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER));
    g.landed({ fill(3, 5, 0) });
    // The hints have to be up here, or finding none after the win would prove nothing.
    QVERIFY(!g.hints().isEmpty());
    C4_data win = message(Codes::GAME_REQUEST_C4_SHOW_WINNER);
    // x is the row, y the column; a point without a disc and one off the board change nothing.
    win.winningPoints = QList<Point> { { 5, 0 }, { 5, 1 }, { 5, 2 }, { 5, 3 }, { 0, 5 }, { 9, -1 } };
    g.feed(win);
    Cells green;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            if (g.cell(c, r).green)
                green.append(QPoint(c, r));
    // Swapped axes would show up here: { 0, 5 } would then hit the disc in column 0, row 5, and
    // the four real points would fall on empty cells.
    QCOMPARE(green, (Cells { { 0, 5 }, { 1, 5 }, { 2, 5 }, { 3, 5 } }));
    // Nobody plays on: the last turn's hints and countdown go.
    QVERIFY(g.page->over());
    QVERIFY(g.hints().isEmpty());
    QVERIFY(!g.page->countdownRunning(0));
}

void TestConnectFourPlayGround::messagesApplyInArrivalOrder()
{
    Game g(0);
    // Several messages in flight at once, one of them unreadable: the rest apply in order.
    const QList<QByteArray> bodies = { *JsonHelper::GetUtf8(turn(1)), QByteArray("{\"gameRequest\":"),
        *JsonHelper::GetUtf8(fill(9, 9, 0)), *JsonHelper::GetUtf8(turn(0)),
        *JsonHelper::GetUtf8(message(Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER)) };
    // Handed over without a wait in between, so several bodies can be decoding at once.
    for (const QByteArray &b : bodies)
        g.f.listener->OnMessageReceived(b);
    QCOMPARE(g.page->currentTurn(), -1); // nothing is applied off the main thread
    g.page->waitForDecoding();
    QCOMPARE(g.page->decodingCount(), 0);
    // Turn 1 was sent first and turn 0 after it, so 0 means the later message was applied last.
    QCOMPARE(g.page->currentTurn(), 0);
    QCOMPARE(g.hints().size(), 6); // the hints came after the turn that allows them
    QCOMPARE(g.page->fallingCount(), 0); // the disc off the board was dropped
}

void TestConnectFourPlayGround::back_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("the shell's quit dialog") << true;
    QTest::newRow("the page's own") << false;
}

// With a shared dialog the page asks the shell and keeps its own hidden. Otherwise its own dialog
// opens, where cancelling keeps the connection and confirming disconnects once.
void TestConnectFourPlayGround::back()
{
    QFETCH(bool, shared);
    Game g(0, shared);
    g.page->back();
    QCOMPARE(g.f.plays(MatchFixture::A::TabButtonSound), 1);
    if (shared) {
        QCOMPARE(g.f.quitDialogs, 1);
        QVERIFY(!g.page->quitDialogVisible());
        return;
    }
    QVERIFY(g.page->quitDialogVisible());
    g.page->cancelQuit();
    QVERIFY(!g.page->quitDialogVisible());
    QCOMPARE(g.f.disconnects, 0);
    g.page->back();
    g.page->confirmQuit();
    QCOMPARE(g.f.disconnects, 1);
}

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestConnectFourPlayGround)
#include "tst_connectfourplayground.moc"

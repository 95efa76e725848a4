// Connect Four on the real server: two people start a match, one pipeline drops mid-match, the
// bot plays on in that seat and the other player finishes and hears the result.

#include "ConnectFourEngine.h"
#include "ServerFixture.h"
#include "protocol/records/C4_data.h"

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::ConnectFourEngine;

namespace {

struct Heard
{
    DataClass envelope;
    C4_data game;
};

// The next message that is not an acknowledge request, or nothing on timeout or close.
std::optional<Heard> next(Pipe &p, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const QByteArray body = p.next(timeoutMs - int(t.elapsed()));
        if (body.isNull())
            return std::nullopt;
        const auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
        const auto g = JsonHelper::GetObject<C4_data>(body);
        if (!d || !g || d->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE)
            continue;
        return Heard { *d, *g };
    }
    return std::nullopt;
}

void drop(Pipe &p, int column)
{
    C4_data d;
    d.gameRequest = Codes::GAME_REQUEST_C4_FILL_COLUMN;
    d.fillColumn = column;
    p.send(*JsonHelper::GetUtf8(d));
}

// Opens a pipeline for `a`, says the lobby page is open, and returns the seat the settings give.
int join(ServerFixture &f, Pipe &p, const Account &a)
{
    if (!p.open(f.port(), session(a, Codes::REQUEST_PREPARE_CONNECT_4_PLAYER)))
        return -1;
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    for (;;) {
        const auto h = next(p);
        if (!h)
            return -1;
        if (h->envelope.request == Codes::REQUEST_SYNC_GAME_SETTINGS)
            return h->envelope.gameSettings->yourPosition;
    }
}

} // namespace

class TestConnectFourServer : public QObject
{
    Q_OBJECT

private slots:
    void droppedPlayerIsReplacedByTheBot();
};

void TestConnectFourServer::droppedPlayerIsReplacedByTheBot()
{
    ServerFixture f;
    // This page sends no game-ready message: the match starts once the page has had time to load.
    f.options.gameReadyTimeoutMs = 60000;
    f.options.pageLoadMs = 50;
    ConnectFourEngine::registerWith(f.options, { .turnMs = 5000, .botPauseMinMs = 5, .botPauseMaxMs = 20 });
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    const Account a = f.guest();
    const Account b = f.guest();
    Pipe pa, pb;
    const int seatA = join(f, pa, a);
    const int seatB = join(f, pb, b);
    QCOMPARE(seatA, 0);
    QCOMPARE(seatB, 1);

    // b stays until the match has begun, then its pipeline is lost.
    for (;;) {
        const auto h = next(pb);
        QVERIFY(h);
        if (h->game.gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN)
            break;
    }
    pb.close();

    // a drops a disc on each of its turns; the bot answers in b's seat until the match ends.
    int myDiscs = 0, botDiscs = 0, winner = -100, column = 0;
    int heights[6] = {};
    bool sawLine = false, resultAfterLine = false;
    for (;;) {
        const auto h = next(pa, 8000);
        QVERIFY2(h, "the match stalled");
        const C4_data &g = h->game;
        if (h->envelope.state == Codes::LOBBY_STATE_GB_FINISHED)
            break;
        if (h->envelope.request == Codes::REQUEST_SYNC_GAME_WINNER) {
            winner = h->envelope.gameSettings->winner;
            resultAfterLine = sawLine || winner == Codes::WINNER_DRAW;
            continue;
        }
        if (h->envelope.state != Codes::LOBBY_STATE_C4_PLAYING)
            continue;
        if (g.gameRequest == Codes::GAME_REQUEST_C4_FILL_COLUMN) {
            (g.fillWith == seatA ? myDiscs : botDiscs) += 1;
            QCOMPARE(g.fillRow, 5 - heights[g.fillColumn]++); // the server's gravity
        }
        if (g.gameRequest == Codes::GAME_REQUEST_C4_SHOW_WINNER)
            sawLine = g.winningPoints && g.winningPoints->size() >= 4;
        if (g.gameRequest == Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER) {
            while (heights[column % 6] >= 6)
                ++column;
            drop(pa, column++ % 6);
        }
    }
    // The bot played b's seat on to the end, taking turns with a; whoever won has a line of
    // four of their own (the bot may win on its fourth disc, before a has four).
    QVERIFY(botDiscs > 0);
    QVERIFY(qAbs(botDiscs - myDiscs) <= 1);
    QVERIFY(winner == seatA || winner == seatB || winner == Codes::WINNER_DRAW);
    if (winner == seatA)
        QVERIFY(myDiscs >= 4);
    else if (winner == seatB)
        QVERIFY(botDiscs >= 4);
    else
        QCOMPARE(myDiscs + botDiscs, 36); // the board full
    QVERIFY(resultAfterLine);
    QTRY_VERIFY(f.state(a).score > 0); // a's award is stored
}

QTEST_GUILESS_MAIN(TestConnectFourServer)
#include "tst_connectfourserver.moc"

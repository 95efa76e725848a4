// Mensch on the real server: two people and two bots; every turn opens with 111 and 108 and a
// played turn closes with 109; one player's pipeline drops mid-match, a bot plays that seat on,
// and the other player is told the winner.

#include "MenschEngine.h"
#include "ServerFixture.h"
#include "protocol/records/MenschClass.h"

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::MenschEngine;
using lumeno::server::MenschOptions;

namespace {

// One scripted player: rolls when named, moves the first movable pawn, says the path is drawn.
struct Player
{
    Pipe pipe;
    int seat = -1;
    int turn = -1;
    int ownTurns = 0;
    QList<MenschClass> games;
    QList<DataClass> envelopes;

    // Reads what has arrived within `ms` and answers it.
    void poll(int ms)
    {
        const QByteArray body = pipe.next(ms);
        if (body.isNull())
            return;
        const auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
        const auto g = JsonHelper::GetObject<MenschClass>(QString::fromUtf8(body));
        if (!d || !g || d->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE)
            return;
        envelopes.append(*d);
        games.append(*g);
        switch (g->gameRequest) {
        case Codes::GAME_REQUEST_GB_CHANGE_TURN:
            turn = g->currentTurn;
            if (turn == seat) {
                ++ownTurns;
                pipe.sendGameRequest(Codes::GAME_REQUEST_MCH_ROLL_DICE);
            }
            return;
        case Codes::GAME_REQUEST_MCH_ROLL_DICE:
            if (turn == seat && g->movablePawns && !g->movablePawns->isEmpty()) {
                MenschClass pick;
                pick.gameRequest = Codes::GAME_REQUEST_MCH_MOVE_PAWN;
                pick.pawn = g->movablePawns->first();
                pipe.send(*JsonHelper::GetUtf8(pick));
            }
            return;
        case Codes::GAME_REQUEST_MCH_MOVE_PAWN:
            if (turn == seat)
                pipe.sendGameRequest(Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED);
            return;
        default:
            return;
        }
    }
};

} // namespace

class TestMenschServer : public QObject
{
    Q_OBJECT

private slots:
    void droppedPlayersSeatPlaysOnToTheResult();
};

void TestMenschServer::droppedPlayersSeatPlaysOnToTheResult()
{
    ServerFixture f;
    f.options.botWaitMs = 400;
    f.options.botMoveDelayMs = 5;
    MenschOptions fast = MenschOptions {}.paced(0);
    fast.turnMs = 3000;
    fast.moveStepMs = 2;
    fast.pathMarginMs = 2;
    fast.finishedGraceMs = 500;
    MenschEngine::registerWith(f.options, fast);
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    const Account a = f.guest();
    const Account b = f.guest();
    Player pa, pb;
    for (auto [p, account] : { std::pair { &pa, a }, std::pair { &pb, b } }) {
        QVERIFY(p->pipe.open(f.port(), session(account, Codes::REQUEST_PREPARE_MENSCH2_PLAYER)));
        QCOMPARE(p->pipe.nextEnvelope()->response, 100);
        p->pipe.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    }
    QElapsedTimer t;
    t.start();
    for (Player *p : { &pa, &pb }) {
        while (t.elapsed() < 10000
            && (p->envelopes.isEmpty() || p->envelopes.last().state != Codes::LOBBY_STATE_MCH_PLAYING))
            p->poll(50);
        QCOMPARE(p->envelopes.last().state, Codes::LOBBY_STATE_MCH_PLAYING);
        for (const DataClass &d : std::as_const(p->envelopes)) {
            if (d.request == Codes::REQUEST_SYNC_GAME_SETTINGS) {
                QCOMPARE(d.gameSettings->playerIDs->size(), 4);
                p->seat = d.gameSettings->yourPosition;
            }
        }
        QVERIFY(p->seat >= 0);
        p->pipe.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    }

    // Both play until a has had three turns of its own; then a's pipeline is lost.
    while (t.elapsed() < 20000 && pa.ownTurns < 3) {
        pa.poll(5);
        pb.poll(5);
    }
    QCOMPARE(pa.ownTurns, 3);
    pa.pipe.close();
    const int heardBefore = int(pb.games.size());
    int winner = -3;
    while (t.elapsed() < 60000 && winner == -3) {
        pb.poll(20);
        const DataClass &d = pb.envelopes.last();
        if (d.request == Codes::REQUEST_SYNC_GAME_WINNER)
            winner = d.gameSettings->winner;
    }
    QVERIFY2(winner >= 0 && winner < 4, qPrintable(QString::number(winner)));

    // a's seat kept playing after the drop: it rolled and moved pawns of its own.
    int droppedSeatMoves = 0;
    for (int i = heardBefore; i < pb.games.size(); ++i) {
        const MenschClass &g = pb.games[i];
        if (g.gameRequest == Codes::GAME_REQUEST_MCH_MOVE_PAWN && g.pawnsMoves && !g.pawnsMoves->isEmpty()
            && g.pawnsMoves->first().player == pa.seat)
            ++droppedSeatMoves;
    }
    QVERIFY(droppedSeatMoves > 3);
    // Every turn opens with 111 then 108 for that seat; a turn that was played closes with 109
    // for it before the next 111.
    int open = -1;
    bool cancelled = true;
    int turns = 0;
    for (int i = 0; i < pb.games.size(); ++i) {
        const MenschClass &g = pb.games[i];
        if (g.gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN) {
            QVERIFY2(cancelled,
                qPrintable(QStringLiteral("turn %1 opened without 109 for %2").arg(turns).arg(open)));
            QVERIFY(i + 1 < pb.games.size());
            QCOMPARE(pb.games[i + 1].gameRequest, Codes::GAME_REQUEST_GB_SET_TIMER);
            QCOMPARE(pb.games[i + 1].position, g.currentTurn);
            open = g.currentTurn;
            cancelled = false;
            ++turns;
        }
        if (g.gameRequest == Codes::GAME_REQUEST_GB_CANCEL_TIMER && g.position == open)
            cancelled = true;
    }
    QVERIFY(turns > 40);
    QCOMPARE(pb.games.last().gameRequest == Codes::GAME_REQUEST_MCH_SHOW_WINNER
            || pb.envelopes.last().request == Codes::REQUEST_SYNC_GAME_WINNER,
        true);
    bool shown = false;
    for (const MenschClass &g : std::as_const(pb.games))
        shown = shown || (g.gameRequest == Codes::GAME_REQUEST_MCH_SHOW_WINNER && g.winner == winner);
    QVERIFY(shown);
    QTRY_COMPARE(f.state(b).score, winner == pb.seat ? f.options.winnerScore : f.options.loserScore);
}

QTEST_GUILESS_MAIN(TestMenschServer)
#include "tst_menschserver.moc"

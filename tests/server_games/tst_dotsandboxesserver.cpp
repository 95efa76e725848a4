// Dots and Boxes on the real server as it registers the game: the bomb is paid from the
// player's coins in the store, and the third bomb of a match is refused without a charge.

#include "DotsAndBoxesEngine.h"
#include "ServerFixture.h"
#include "ServerTexts.h"
#include "protocol/records/DB_Data.h"

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::DotsAndBoxesEngine;
using lumeno::server::ServerTexts;
using lumeno::server::Text;

namespace {

using Heard = GameMessages<DB_Data>;

// Sends the bomb and returns without waiting, so the caller reads the reply from the same pipe.
// The cell uses board coordinates, where an odd row with an odd column is a box.
void bomb(Pipe &p, int row, int column)
{
    DB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
    d.fillRow = row;
    d.fillColumn = column;
    p.send(*JsonHelper::GetUtf8(d));
}

} // namespace

class TestDotsAndBoxesServer : public QObject
{
    Q_OBJECT

private slots:
    void bombsArePaidAndBounded();
};

void TestDotsAndBoxesServer::bombsArePaidAndBounded()
{
    ServerFixture f;
    f.options.botWaitMs = 100;
    DotsAndBoxesEngine::registerWith(f.options); // the shipped price and bound
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    const Account a = f.guest();
    // The balance before the match is the base for the later comparisons, so the test needs no
    // fixed starting sum.
    const int coins = f.state(a).coins;
    Pipe p;
    QVERIFY(p.open(f.port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QCOMPARE(p.nextEnvelope()->response, 100);
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    const Heard lobby = readGameUntil<DB_Data>(
        p, [](const DataClass &d, const DB_Data &) { return d.state == Codes::LOBBY_STATE_DB_PLAYING; });
    // Seat 0 is a real seat, so -1 marks a seat not yet known. The settings arrive before the
    // playing state and are picked out of the envelopes collected on the way; without them the
    // check below fails.
    int mySeat = -1, price = 0, bound = 0;
    for (const DataClass &d : lobby.envelopes) {
        if (d.request == Codes::REQUEST_SYNC_GAME_SETTINGS) {
            mySeat = d.gameSettings->yourPosition;
            price = d.gameSettings->powerUpPrice->value(DotsAndBoxesEngine::kBombPriceKey);
            bound = d.gameSettings->powerUpPrice->value(DotsAndBoxesEngine::kBombsPerPlayerKey);
        }
    }
    QVERIFY(mySeat >= 0 && price > 0 && bound > 0);
    p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);

    // Reads on until a change of turn names this player's seat. The last message is checked again
    // afterwards, so a read that ended without one gives false.
    const auto myTurn = [&] {
        const Heard h = readGameUntil<DB_Data>(p, [&](const DataClass &, const DB_Data &g) {
            return g.gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN && g.currentTurn == mySeat;
        });
        return !h.games.isEmpty() && h.games.last().currentTurn == mySeat;
    };
    for (int i = 0; i < bound; ++i) {
        QVERIFY(myTurn());
        // Aims at another box each time: i = 0 hits (1,1), i = 1 hits (3,1).
        bomb(p, 1 + 2 * i, 1);
        const Heard blast = readGameUntil<DB_Data>(p, [](const DataClass &, const DB_Data &g) {
            return g.gameRequest == Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
        });
        QVERIFY(!blast.games.isEmpty());
        QCOMPARE(blast.games.last().response, Codes::RESPONSE_OK);
        // Polls until the store shows the new balance, since the blast message may be read before
        // that. After the first bomb it is coins - price, after the second coins - 2 * price.
        QTRY_COMPARE(f.state(a).coins, coins - (i + 1) * price); // in the store
    }
    // One more: refused in the player's language, nothing charged, the turn still the player's.
    QVERIFY(myTurn());
    // A box no earlier bomb aimed at, those having all gone to column 1, so the refusal comes from
    // the bound and not from the cell.
    bomb(p, 5, 5);
    const Heard refused = readGameUntil<DB_Data>(p, [](const DataClass &, const DB_Data &g) {
        return g.gameRequest == Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
    });
    QVERIFY(!refused.envelopes.isEmpty());
    QCOMPARE(refused.games.last().response, Codes::RESPONSE_NOK);
    QCOMPARE(refused.envelopes.last().toast->message, ServerTexts::text(Text::BombsUsedUp, u"EN", { bound }));
    QCOMPARE(f.state(a).coins, coins - bound * price);
}

QTEST_GUILESS_MAIN(TestDotsAndBoxesServer)
#include "tst_dotsandboxesserver.moc"

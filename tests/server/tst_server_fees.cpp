// Entry fees between the handshake that takes them and the match that settles them. In the
// store: a fee is recorded with the cups it took, and every way of settling it (given back
// alone, kept by the match, given back at start for its node) acts once; a second settlement
// finds nothing, and another node's fees are left alone. On the server: a server that stops
// with players gathering or playing gives their cups back at its next start, once; a match that
// ended, or that every player left, keeps them; and a match whose awards the store refuses
// announces nothing given and gives the fee back.

#include "RaceEngine.h"
#include "ServerFixture.h"
#include "store/Store.h"

#include "startup/Config.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace lumeno;
using namespace lumeno::test;
using namespace lumeno::server;

namespace {

enum class Settle { RefundOne, Keep, RefundNode };
enum class Stop { Gathering, Playing, Finished, LeftGathering, LeftPlaying };

bool isState(const DataClass &d, int state)
{
    return d.state == state && d.request == 0 && d.gameRequest == 0 && d.response == 0;
}

// Reads until a message holds `stop`; false when the time runs out first.
template <class Pred> bool readUntil(Pipe &p, Pred stop, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const auto d = p.nextEnvelope(timeoutMs - int(t.elapsed()));
        if (!d)
            return false;
        if (stop(*d))
            return true;
    }
    return false;
}

} // namespace

class TestServerFees : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void eachFeeIsSettledOnce_data()
    {
        QTest::addColumn<Settle>("settle");
        QTest::addColumn<int>("cupsAfter"); // of the player whose fee is settled
        QTest::newRow("given back alone") << Settle::RefundOne << 5;
        QTest::newRow("kept by the match") << Settle::Keep << 3;
        QTest::newRow("given back with the node's others") << Settle::RefundNode << 5;
    }

    void eachFeeIsSettledOnce()
    {
        QFETCH(Settle, settle);
        QFETCH(int, cupsAfter);
        Store store(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".db")),
            QStringLiteral("fees"));
        QVERIFY2(store.isOpen(), qPrintable(store.lastError()));
        QCOMPARE(store.migrate(), Store::kSchemaVersion);
        const int ana = store.createAccount(QStringLiteral("ana"), {}, true, false, 0, 5, {}, {}, 1);
        const int bob = store.createAccount(QStringLiteral("bob"), {}, true, false, 0, 1, {}, {}, 1);
        const CupRule rule { 5, 600000 };
        const qint64 now = 1000;

        QVERIFY(store.takeEntryFee(EntryFee { "a", 7, ana, 2, "dots", now }, rule, now));
        QVERIFY(store.takeEntryFee(EntryFee { "b", 7, bob, 1, "dots", now }, rule, now));
        // Too few cups: nothing is spent and nothing recorded.
        QVERIFY(!store.takeEntryFee(EntryFee { "a", 8, bob, 1, "dots", now }, rule, now));
        QCOMPARE(store.account(ana)->cups, 3);
        QCOMPARE(store.account(bob)->cups, 0);
        QCOMPARE(store.entryFees().size(), 2);
        QCOMPARE(store.entryFees("a").first().accountId, ana);

        const FeeKey key { "a", 7 };
        for (int round = 0; round < 2; ++round) {
            const bool first = round == 0;
            switch (settle) {
            case Settle::RefundOne:
                QCOMPARE(store.refundEntryFee(key), first ? 2 : 0);
                break;
            case Settle::Keep: {
                Transaction tx(store);
                QVERIFY(tx && store.keepEntryFees({ key }) && tx.commit());
                break;
            }
            case Settle::RefundNode:
                QCOMPARE(store.refundUnsettledFees("a"), first ? 1 : 0);
                break;
            }
            QCOMPARE(store.account(ana)->cups, cupsAfter);
        }
        // Whatever settled it, the fee is gone and nothing else gives it again.
        QCOMPARE(store.refundUnsettledFees("a"), 0);
        QCOMPARE(store.refundEntryFee(key), 0);
        QCOMPARE(store.account(ana)->cups, cupsAfter);
        // The other node's fee is still there, for whoever settles that node.
        QCOMPARE(store.account(bob)->cups, 0);
        QCOMPARE(store.entryFees().size(), 1);
        QCOMPARE(store.refundUnsettledFees("b"), 1);
        QCOMPARE(store.account(bob)->cups, 1);
    }

    void stoppedServerGivesUnfinishedFeesBack_data()
    {
        QTest::addColumn<Stop>("stop");
        QTest::addColumn<int>("cupsAfter");
        QTest::newRow("stopped while gathering") << Stop::Gathering << 5;
        QTest::newRow("stopped while playing") << Stop::Playing << 5;
        QTest::newRow("stopped after the match") << Stop::Finished << 4;
        QTest::newRow("left while gathering, then stopped") << Stop::LeftGathering << 5;
        QTest::newRow("left the match, then stopped") << Stop::LeftPlaying << 4;
    }

    void stoppedServerGivesUnfinishedFeesBack()
    {
        QFETCH(Stop, stop);
        QFETCH(int, cupsAfter);
        ServerFixture f;
        // Bots sit down at once but score only when told: a match runs as long as the test wants.
        f.options.botWaitMs = stop == Stop::Gathering || stop == Stop::LeftGathering ? 60000 : 20;
        const int botDelay = stop == Stop::Finished ? 5 : 600000;
        f.options.engines.insert(Config::GAME_NAME_DOTS_AND_BOXES,
            [botDelay] { return std::make_unique<RaceEngine>(2, botDelay); });
        QVERIFY2(f.start(), qPrintable(f.server.errorString()));
        const Account a = f.guest();
        QCOMPARE(f.state(a).tickets, 5);

        Pipe p;
        QVERIFY(p.open(f.port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
        QCOMPARE(p.nextEnvelope()->response, 100);
        p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
        QCOMPARE(f.state(a).tickets, 4);
        if (stop != Stop::Gathering && stop != Stop::LeftGathering) {
            QVERIFY(
                readUntil(p, [](const DataClass &d) { return isState(d, Codes::LOBBY_STATE_DB_PLAYING); }));
            p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
            QVERIFY(!p.next().isNull()); // the engine's first message: the match runs
        }
        if (stop == Stop::Finished)
            QVERIFY(
                readUntil(p, [](const DataClass &d) { return d.state == Codes::LOBBY_STATE_GB_FINISHED; }));
        if (stop == Stop::LeftGathering || stop == Stop::LeftPlaying) {
            p.close();
            QTRY_COMPARE(f.state(a).tickets, stop == Stop::LeftGathering ? 5 : 4);
            // The settlement is written before the server goes on.
            QTRY_VERIFY(Store(f.dbPath(), QStringLiteral("look")).entryFees().isEmpty());
        }

        f.server.stop(); // lobbies and matches end with the process, their fees unsettled
        {
            Store look(f.dbPath(), QStringLiteral("look"));
            const bool unsettled = stop == Stop::Gathering || stop == Stop::Playing;
            QCOMPARE(look.entryFees().size(), unsettled ? 1 : 0);
        }
        QVERIFY2(f.start(), qPrintable(f.server.errorString()));
        QCOMPARE(f.state(a).tickets, cupsAfter);
        // Once only: another start gives nothing more.
        f.restart();
        QCOMPARE(f.state(a).tickets, cupsAfter);
    }

    void refusedAwardsAreNotAnnounced()
    {
        ServerFixture f;
        f.options.botWaitMs = 20;
        f.options.engines.insert(
            Config::GAME_NAME_DOTS_AND_BOXES, [] { return std::make_unique<RaceEngine>(2, 600000); });
        QVERIFY2(f.start(), qPrintable(f.server.errorString()));
        const Account a = f.guest();
        {
            // The database refuses every credit of coins from now on, as a full disk would.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("faults"));
            db.setDatabaseName(f.dbPath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(
                q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON accounts FOR EACH ROW WHEN "
                                      "NEW.coins > OLD.coins BEGIN SELECT RAISE(ABORT, 'refused'); END")),
                qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("faults"));
        Pipe p;
        QVERIFY(p.open(f.port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
        p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
        QVERIFY(readUntil(p, [](const DataClass &d) { return isState(d, Codes::LOBBY_STATE_DB_PLAYING); }));
        p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
        for (int i = 0; i < RaceEngine::kTarget; ++i)
            p.sendGameRequest(RaceEngine::kPoint);
        std::optional<DataClass> result;
        QVERIFY(readUntil(p, [&](const DataClass &d) {
            if (d.request == Codes::REQUEST_SYNC_GAME_WINNER)
                result = d;
            return d.request == Codes::REQUEST_SYNC_GAME_WINNER;
        }));
        QCOMPARE(result->gameSettings->winner, 0);
        QCOMPARE(result->gameSettings->givenCoins, 0);
        QCOMPARE(result->gameSettings->givenScore, 0);
        const AccountData s = f.state(a);
        QCOMPARE(s.coins, 100);
        QCOMPARE(s.score, 0);
        QCOMPARE(s.tickets, 5); // the match settled nothing: its fee came back
    }

    // The handshake's fee is taken off the pipeline's I/O thread; a player who is gone by the
    // time it is through gets it back, whichever way the timing falls (before the server read
    // the handshake, while the store took the fee, or once the pipeline was in its lobby).
    void feeOfAPlayerGoneDuringTheHandshakeComesBack()
    {
        ServerFixture f;
        f.options.botWaitMs = 60000;
        QVERIFY2(f.start(), qPrintable(f.server.errorString()));
        const Account a = f.guest();
        for (int i = 0; i < 20; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, f.port());
            QVERIFY(s.waitForConnected(3000));
            s.write(frame::encode(
                *JsonHelper::GetUtf8(session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER))));
            QVERIFY(s.waitForBytesWritten(3000));
            if (i % 2)
                QTest::qWait(i); // later and later into the handshake
            s.abort();
        }
        QTRY_COMPARE(f.state(a).tickets, 5);
        QTRY_VERIFY(Store(f.dbPath(), QStringLiteral("look")).entryFees().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerFees)
#include "tst_server_fees.moc"

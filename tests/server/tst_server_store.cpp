// The store's scoped transaction: its writes reach the database only through commit(); an early
// return or an exception rolls them back and leaves the connection ready for the next one. A
// match's award batch is one such transaction.

#include "Lotteries.h"
#include "ServerOptions.h"
#include "store/Store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace lumeno::server;

namespace {

enum class Exit { Commit, EarlyReturn, Exception };

// Credits coins and posts a chat line inside one Transaction, then leaves the scope by `exit`.
// The early return is the usual one: a later write (spending more coins than there are) fails.
bool creditAndPost(Store &store, int id, Exit exit)
{
    Transaction tx(store);
    if (!tx)
        return false;
    if (!store.creditCoins(id, 50)
        || !store.addChat(ChatRow { id, QStringLiteral("ana"), QStringLiteral("hi"), 1 }))
        return false;
    if (exit == Exit::EarlyReturn && !store.spendCoins(id, 1000))
        return false;
    if (exit == Exit::Exception)
        throw std::runtime_error("failed while the transaction was open");
    return tx.commit();
}

} // namespace

class TestServerStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void transactionCommitsOnlyOnRequest_data()
    {
        QTest::addColumn<Exit>("exit");
        QTest::addColumn<bool>("committed");
        QTest::newRow("commit") << Exit::Commit << true;
        QTest::newRow("early return after a failed write") << Exit::EarlyReturn << false;
        QTest::newRow("exception") << Exit::Exception << false;
    }

    void transactionCommitsOnlyOnRequest()
    {
        QFETCH(Exit, exit);
        QFETCH(bool, committed);
        const QString file
            = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".db"));
        Store store(file, QStringLiteral("writer"));
        QVERIFY2(store.isOpen(), qPrintable(store.lastError()));
        QCOMPARE(store.migrate(), Store::kSchemaVersion);
        const int id = store.createAccount(QStringLiteral("ana"), {}, true, false, 10, 5, {}, {}, 1);
        QVERIFY(id > 0);

        bool returned = false;
        bool threw = false;
        try {
            returned = creditAndPost(store, id, exit);
        } catch (const std::runtime_error &) {
            threw = true;
        }
        QCOMPARE(returned, committed);
        QCOMPARE(threw, exit == Exit::Exception);

        // A second connection sees the writes only when they were committed.
        Store reader(file, QStringLiteral("reader"));
        QVERIFY(reader.isOpen());
        QCOMPARE(reader.account(id)->coins, committed ? 60 : 10);
        QCOMPARE(reader.recentChat(10).size(), committed ? 1 : 0);

        // The scope left no transaction open: the next one begins and sees the same.
        Transaction next(store);
        QVERIFY(next);
        QCOMPARE(store.account(id)->coins, committed ? 60 : 10);
    }

    // A match's awards are stored all together or not at all: a write that fails for the second
    // player (the database refuses it, as a full disk would) leaves the first player's balance,
    // score and tickets as they were too.
    void awardBatchIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("failingWrite"); // a trigger's table and event; empty: none
        QTest::newRow("every write succeeds") << QString();
        QTest::newRow("second balance fails") << "UPDATE ON accounts";
        QTest::newRow("second score event fails") << "INSERT ON score_events";
        QTest::newRow("second ticket fails") << "INSERT ON lottery_tickets";
    }

    void awardBatchIsAllOrNothing()
    {
        QFETCH(QString, failingWrite);
        const QString file
            = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".db"));
        Store store(file, QStringLiteral("awards"));
        QVERIFY2(store.isOpen(), qPrintable(store.lastError()));
        QCOMPARE(store.migrate(), Store::kSchemaVersion);
        const int winner = store.createAccount(QStringLiteral("ana"), {}, true, false, 10, 5, {}, {}, 1);
        const int loser = store.createAccount(QStringLiteral("bob"), {}, true, false, 10, 5, {}, {}, 1);
        const int lottery = store.createLottery(QStringLiteral("weekly"), 0, 1LL << 50, {});
        QVERIFY(winner > 0 && loser > 0 && lottery > 0);
        if (!failingWrite.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("faults"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            const QString column
                = failingWrite.endsWith(QLatin1String("accounts")) ? "NEW.id" : "NEW.account_id";
            QSqlQuery q(db);
            QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 FOR EACH ROW WHEN %2 = %3 "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                .arg(failingWrite, column)
                                .arg(loser)),
                qPrintable(q.lastError().text()));
            q = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("faults"));
        }

        const QList<Award> awards {
            { winner, 20, 10, 1 },
            { loser, 0, 2, 1 },
        };
        const bool stored = failingWrite.isEmpty();
        QCOMPARE(store.applyAwards(awards, 1000), stored);

        const AccountRow w = *store.account(winner);
        const AccountRow l = *store.account(loser);
        QCOMPARE(w.coins, stored ? 30 : 10);
        QCOMPARE(w.coinsChargedTotal, stored ? 20 : 0);
        QCOMPARE(w.score, stored ? 10 : 0);
        QCOMPARE(l.coins, 10);
        QCOMPARE(l.score, stored ? 2 : 0);
        QCOMPARE(store.ranking(0).size(), stored ? 2 : 0);
        QCOMPARE(store.ticketsOf(lottery, winner), stored ? 1 : 0);
        QCOMPARE(store.ticketsOf(lottery, loser), stored ? 1 : 0);
        // The failed batch left no transaction open behind it.
        Transaction next(store);
        QVERIFY(next);
    }

    // The recharge adds one cup per whole period run since the clock last moved, and keeps the
    // part of a period already run for the next cup; a full account restarts its clock.
    void cupRechargeKeepsThePartOfAPeriodRun_data()
    {
        QTest::addColumn<int>("cups");
        QTest::addColumn<qint64>("chargedAt");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("cupsAfter");
        QTest::addColumn<qint64>("chargedAtAfter");
        QTest::newRow("less than a period") << 1 << 0LL << 999LL << 1 << 0LL;
        QTest::newRow("two periods and a half") << 1 << 0LL << 2500LL << 3 << 2000LL;
        QTest::newRow("up to the cap") << 4 << 0LL << 2500LL << 5 << 2500LL;
        QTest::newRow("full") << 5 << 0LL << 2500LL << 5 << 2500LL;
    }

    void cupRechargeKeepsThePartOfAPeriodRun()
    {
        QFETCH(int, cups);
        QFETCH(qint64, chargedAt);
        QFETCH(qint64, now);
        QFETCH(int, cupsAfter);
        QFETCH(qint64, chargedAtAfter);
        const QString file
            = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral("-cups.db"));
        Store store(file, QStringLiteral("cups"));
        QCOMPARE(store.migrate(), Store::kSchemaVersion);
        const int id = store.createAccount(QStringLiteral("ana"), {}, true, false, 0, cups, {}, {}, 0);
        AccountRow row = *store.account(id);
        row.cupsChargedAt = chargedAt;
        const CupRule rule { 5, 1000 };
        QVERIFY(store.rechargeCups(row, rule, now));
        const AccountRow stored = *store.account(id);
        QCOMPARE(stored.cups, cupsAfter);
        QCOMPARE(stored.cupsChargedAt, chargedAtAfter);
        // Half a period later, the part kept makes the next cup come on time.
        if (cupsAfter < rule.cap && chargedAtAfter < now) {
            AccountRow later = stored;
            QVERIFY(store.rechargeCups(later, rule, chargedAtAfter + rule.intervalMs));
            QCOMPARE(store.account(id)->cups, cupsAfter + 1);
        }
    }

    // A lottery's draw gives each ticket holder one prize at most, whatever the number of
    // prizes; prizes beyond the holders stay unowned.
    void drawGivesEachHolderOnePrize_data()
    {
        QTest::addColumn<int>("holders");
        QTest::addColumn<int>("prizes");
        QTest::newRow("one holder, three prizes") << 1 << 3;
        QTest::newRow("two holders, three prizes") << 2 << 3;
        QTest::newRow("three holders, two prizes") << 3 << 2;
    }

    void drawGivesEachHolderOnePrize()
    {
        QFETCH(int, holders);
        QFETCH(int, prizes);
        const QString file
            = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral("-draw.db"));
        Store store(file, QStringLiteral("draw"));
        QCOMPARE(store.migrate(), Store::kSchemaVersion);
        QList<PrizeRow> offered;
        for (int i = 0; i < prizes; ++i)
            offered.append(PrizeRow { 0, 0, QStringLiteral("prize %1").arg(i), {}, 0, {}, {}, false });
        const int lottery = store.createLottery(QStringLiteral("weekly"), 0, 1000, offered);
        QVERIFY(lottery > 0);
        for (int i = 0; i < holders; ++i) {
            const int id
                = store.createAccount(QStringLiteral("holder%1").arg(i), {}, true, false, 0, 5, {}, {}, 0);
            QVERIFY(store.addTickets(lottery, id, 5 + i));
        }
        QVERIFY(Lotteries::drawIfDue(store, ServerOptions {}, 2000));
        QList<int> owners;
        for (const PrizeRow &p : store.prizes(lottery)) {
            if (p.ownerId != 0)
                owners.append(p.ownerId);
        }
        QCOMPARE(owners.size(), qMin(holders, prizes));
        QCOMPARE(QSet<int>(owners.begin(), owners.end()).size(), owners.size());
    }
};

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_server_store.moc"

// The store's scoped transaction: its writes reach the database only through commit(); an early
// return or an exception rolls them back and leaves the connection ready for the next one.

#include "store/Store.h"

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
};

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_server_store.moc"

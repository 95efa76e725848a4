// The same server on PostgreSQL: a throwaway cluster is made in a temporary directory (skipped
// where PostgreSQL is not installed), and accounts, sessions, friendships and a restart run
// against it through the QPSQL driver. The cluster's postmaster is a child of the test that the
// kernel stops when the test goes, however it ends (a failed check, a crash, kill -9).

#include "PostgresCluster.h"
#include "ServerFixture.h"
#include "cluster/HubJob.h"
#include "protocol/Clock.h"
#include "rating/BotLevel.h"
#include "rating/MatchRatings.h"
#include "store/Store.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::CupRule;
using lumeno::server::EntryFee;
using lumeno::server::Store;
using namespace lumeno::server;

namespace {

// The test process's second role: starts the cluster, says "ready", and waits to be killed.
int holdCluster(const QString &bin, const QString &data, int port, const QString &log)
{
    Cluster cluster;
    QString error;
    if (!cluster.start(bin, data, port, log, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    printf("ready %lld\n", static_cast<long long>(cluster.pid()));
    fflush(stdout);
    for (;;)
        ::pause();
}

// The test process's third role: one live node settling the lapsed `node`, as a node does when
// it finds another's lease lapsed. Prints what it gave back (the test kills it on the way).
int settle(const QString &url, const QString &node)
{
    Store store(url, QStringLiteral("settler"));
    const auto given = store.settleLapsedNode(node, Clock::instance().epochMs());
    printf("given %d\n", given ? *given : -2);
    return 0;
}

} // namespace

class TestServerPostgres : public QObject
{
    Q_OBJECT

    QString m_bin;
    QTemporaryDir m_dir;
    int m_port = 0;
    Cluster m_cluster;

    QString data() const { return m_dir.filePath(QStringLiteral("cluster")); }
    QString log() const { return m_dir.filePath(QStringLiteral("log")); }

    bool tool(const QString &name, const QStringList &args, QString *output = nullptr)
    {
        return runTool(m_bin, name, args, output);
    }

    QString url() const { return QStringLiteral("postgresql://lumeno@127.0.0.1:%1/lumeno").arg(m_port); }

private slots:
    void initTestCase()
    {
        m_bin = postgresBin();
        if (m_bin.isEmpty())
            QSKIP("PostgreSQL is not installed");
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
            QSKIP("running as root without runuser");
        QVERIFY(m_dir.isValid());
        const QString data = this->data();
        QDir().mkpath(data);
        if (::geteuid() == 0)
            QVERIFY(QProcess::execute(QStringLiteral("chown"), { "-R", "postgres", m_dir.path() }) == 0);
        QString out;
        QVERIFY2(tool(QStringLiteral("initdb"), { "-D", data, "-A", "trust", "-U", "lumeno" }, &out),
            qPrintable(out));
        m_port = freePort();
        QVERIFY2(m_cluster.start(m_bin, data, m_port, log(), &out), qPrintable(out));
        QVERIFY2(tool(QStringLiteral("createdb"),
                     { "-h", "127.0.0.1", "-p", QString::number(m_port), "-U", "lumeno", "lumeno" }, &out),
            qPrintable(out));
    }

    void cleanupTestCase() { m_cluster.stop(); }

    void accountsFriendsAndRestart()
    {
        ServerFixture f;
        f.options.db = url();
        QVERIFY2(f.start(), qPrintable(f.server.errorString()));

        const Account a = f.member(QStringLiteral("pgplayer"));
        const Account b = f.guest();
        QVERIFY(a.id > 0 && b.id > 0 && a.id != b.id);
        const AccountData before = f.state(a);
        QCOMPARE(before.gamerTag, QStringLiteral("pgplayer"));
        QVERIFY(before.coins > 0);

        DataClass add = session(a, Codes::REQUEST_ADD_FRIEND);
        add.friend_.emplace().id = b.id;
        QCOMPARE(exchange(f.port(), add)->response, Codes::RESPONSE_OK);
        DataClass accept = session(b, Codes::REQUEST_ACCEPT_FRIEND);
        accept.friend_.emplace().id = a.id;
        QCOMPARE(exchange(f.port(), accept)->response, Codes::RESPONSE_OK);

        f.restart();
        const auto friends = f.call(a, Codes::REQUEST_GET_FRIENDS_LIST);
        QVERIFY(friends && friends->friends && friends->friends->size() == 1);
        QCOMPARE(friends->friends->first().id, b.id);
        QCOMPARE(friends->friends->first().status, 3);
        QCOMPARE(f.state(a).coins, before.coins);

        // A password sign-in against the stored hash, after the restart.
        DataClass signIn = envelope(Codes::REQUEST_AUTHENTICATE_USER);
        signIn.account->gamerTag = QStringLiteral("pgplayer");
        signIn.account->password = QStringLiteral("secret12");
        const auto reply = exchange(f.port(), signIn);
        QVERIFY(reply);
        QCOMPARE(reply->response, Codes::RESPONSE_OK);
        QCOMPARE(reply->account->id, a.id);
    }

    // Two nodes settle a dead node's entry fees at the same moment: each fee comes back once.
    void deadNodesFeesAreGivenBackOnce()
    {
        constexpr int kPlayers = 40;
        QList<int> ids;
        {
            Store store(url(), QStringLiteral("fees-setup"));
            QVERIFY2(store.isOpen(), qPrintable(store.lastError()));
            QCOMPARE(store.migrate(), Store::kSchemaVersion);
            const CupRule rule { 5, 600000 };
            for (int i = 0; i < kPlayers; ++i) {
                const int id = store.createAccount(
                    QStringLiteral("feeplayer%1").arg(i), {}, true, false, 0, 5, {}, {}, 1);
                QVERIFY(id > 0);
                QVERIFY(store.takeEntryFee(EntryFee { "dead", quint64(i + 1), id, 1, "dots", 1 }, rule, 1));
                ids.append(id);
            }
        }
        std::atomic<int> given[2] = { 0, 0 };
        std::vector<std::thread> settlers;
        for (int n = 0; n < 2; ++n) {
            settlers.emplace_back([this, n, &given] {
                Store store(url(), QStringLiteral("settler-%1").arg(n));
                given[n] = store.refundUnsettledFees(QStringLiteral("dead"));
            });
        }
        for (std::thread &t : settlers)
            t.join();
        QVERIFY(given[0] >= 0 && given[1] >= 0);
        QCOMPARE(given[0] + given[1], kPlayers);
        Store store(url(), QStringLiteral("fees-check"));
        for (int id : ids)
            QCOMPARE(store.account(id)->cups, 5);
        QVERIFY(store.entryFees(QStringLiteral("dead")).isEmpty());
    }

    // Two nodes' timers for one scheduled job, out of step: it runs once per period on the node
    // that holds it, and is taken over once the holder has gone and its lease lapsed.
    void scheduledJobRunsOncePerPeriod()
    {
        Store a(url(), QStringLiteral("job-node-a")), b(url(), QStringLiteral("job-node-b"));
        QVERIFY(a.isOpen() && b.isOpen());
        QCOMPARE(a.migrate(), Store::kSchemaVersion);
        QVERIFY(a.ensureClusterTables());
        constexpr qint64 kPeriod = 1000;
        const QString name = QStringLiteral("pruning");
        const HubJob onA(name, kPeriod, QStringLiteral("a@1"), true);
        const HubJob onB(name, kPeriod, QStringLiteral("b@1"), true);
        QStringList runs;
        const auto fire = [&](const HubJob &job, Store &store, qint64 at) {
            job.run(store, at, [&](Store &) {
                runs.append(QStringLiteral("%1@%2").arg(&job == &onA ? 'a' : 'b').arg(at));
                return true;
            });
        };
        // a's timer fires on the period, b's half a period later.
        for (qint64 t = 0; t < 3000; t += 500)
            fire(t % 1000 == 0 ? onA : onB, t % 1000 == 0 ? a : b, t);
        QCOMPARE(runs, (QStringList { "a@0", "a@1000", "a@2000" }));
        // a stops; its lease, renewed at 2000, lapses at 3000. a's name started again is a new
        // holder that waits like any other.
        runs.clear();
        const HubJob aAgain(name, kPeriod, QStringLiteral("a@2900"), true);
        QVERIFY(!aAgain.run(a, 2900, [](Store &) { return true; }));
        fire(onB, b, 3500);
        fire(onB, b, 4500);
        QCOMPARE(runs, (QStringList { "b@3500", "b@4500" }));

        // A run that fails keeps no claim: the other node runs the job at once.
        const QString flaky = QStringLiteral("flaky");
        QVERIFY(
            !HubJob(flaky, kPeriod, QStringLiteral("a@1"), true).run(a, 0, [](Store &) { return false; }));
        QVERIFY(HubJob(flaky, kPeriod, QStringLiteral("b@1"), true).run(b, 0, [](Store &) { return true; }));
    }

    // Every node's timer fires at the same moment, on the first run and once the lease lapsed:
    // the job runs once each time.
    void scheduledJobRunsOnceWhenTimersFireTogether()
    {
        constexpr int kNodes = 6;
        constexpr qint64 kPeriod = 1000;
        {
            Store setup(url(), QStringLiteral("race-setup"));
            QCOMPARE(setup.migrate(), Store::kSchemaVersion);
            QVERIFY(setup.ensureClusterTables());
        }
        for (const qint64 at : { qint64(0), kPeriod + 1 }) {
            std::atomic<int> ran { 0 };
            std::vector<std::thread> nodes;
            for (int n = 0; n < kNodes; ++n) {
                nodes.emplace_back([this, n, at, &ran] {
                    Store store(url(), QStringLiteral("race-%1").arg(n));
                    HubJob(QStringLiteral("race"), kPeriod, QStringLiteral("node%1@1").arg(n), true)
                        .run(store, at, [&ran](Store &) {
                            ++ran;
                            return true;
                        });
                });
            }
            for (std::thread &t : nodes)
                t.join();
            QCOMPARE(ran.load(), 1);
        }
    }

    // A node that settles a dead one is killed after claiming the lapse and before every fee is
    // back (it waits on an account another transaction holds): the claim goes with it, and the
    // next node settles the lapse and gives every fee back once.
    void settlerKilledMidwayLosesNoFee()
    {
        constexpr int kPlayers = 3;
        const QString node = QStringLiteral("dead-node");
        QList<int> ids;
        {
            Store store(url(), QStringLiteral("settle-setup"));
            QCOMPARE(store.migrate(), Store::kSchemaVersion);
            QVERIFY(store.ensureClusterTables());
            QVERIFY(store.renewNodeLease(node, 1000, 1)); // lapsed long ago
            const CupRule rule { 5, 600000 };
            for (int i = 0; i < kPlayers; ++i) {
                const int id = store.createAccount(
                    QStringLiteral("settled%1").arg(i), {}, true, false, 0, 5, {}, {}, 1);
                QVERIFY(id > 0);
                QVERIFY(
                    store.takeEntryFee(EntryFee { node, quint64(i + 1), id, 1, "dots", 10 + i }, rule, 1));
                ids.append(id);
            }
        }
        QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("blocker"));
        const auto closeBlocker = qScopeGuard([&] {
            blocker.close();
            blocker = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("blocker"));
        });
        blocker.setHostName(QStringLiteral("127.0.0.1"));
        blocker.setPort(m_port);
        blocker.setUserName(QStringLiteral("lumeno"));
        blocker.setDatabaseName(QStringLiteral("lumeno"));
        QVERIFY(blocker.open());
        QSqlQuery q(blocker);
        // The second player's account is held: the settler gives the first fee back, then waits.
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY(q.exec(QStringLiteral("SELECT cups FROM accounts WHERE id = %1 FOR UPDATE").arg(ids[1])));
        QProcess settler;
        settler.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        settler.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--settle"), url(), node });
        QVERIFY(settler.waitForStarted());
        const auto waiting = [&] {
            QSqlQuery w(blocker);
            return w.exec(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted")) && w.next()
                && w.value(0).toInt() > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(waiting(), 20000);
        ::kill(static_cast<pid_t>(settler.processId()), SIGKILL);
        QVERIFY(settler.waitForFinished(10000));
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));

        // The next node to look settles the lapse (once the dead settler's transaction is gone).
        Store store(url(), QStringLiteral("settle-next"));
        const auto given = store.settleLapsedNode(node, Clock::instance().epochMs());
        QVERIFY(given.has_value());
        QCOMPARE(*given, kPlayers);
        for (int id : ids)
            QCOMPARE(store.account(id)->cups, 5);
        QVERIFY(store.entryFees(node).isEmpty());
        QVERIFY(!store.settleLapsedNode(node, Clock::instance().epochMs()).has_value()); // settled once
    }

    // A match's rating goes in with its awards and is updated in place by the next one.
    void ratingsWithAwards()
    {
        ServerFixture f;
        f.options.db = url();
        QVERIFY2(f.start(), qPrintable(f.server.errorString()));
        const Account a = f.guest();
        Store store(url(), QStringLiteral("pg-ratings"));
        QVERIFY(store.isOpen());
        const QString game = QStringLiteral("connect4");
        const glicko2::Rating bot { 1500, botlevel::kBotDeviation, 0.06 };
        for (int match = 1; match <= 2; ++match) {
            const QList<RatedSeat> seats { { a.id, {}, 0 }, { 0, bot, 1 } };
            QVERIFY(store.applyAwards({ Award { a.id, 20, 10, 0 } }, 1000, {},
                [&](Store &s) { return storeMatchRatings(s, game, seats); }));
            RatingRow row;
            QVERIFY(store.readRating(a.id, game, row));
            QCOMPARE(row.matches, match);
            QVERIFY(row.rating > (match == 1 ? 1500 : 1650));
        }
    }

    // Every node adds its own answers to a question's counts: they sum.
    void questionCountsOfTwoNodesAdd()
    {
        Store one(url(), QStringLiteral("pg-questions-1")), two(url(), QStringLiteral("pg-questions-2"));
        QVERIFY(one.isOpen() && two.isOpen());
        QCOMPARE(one.migrate(), Store::kSchemaVersion);
        const QString q = QStringLiteral("Which river flows through Tehran?");
        QVERIFY(one.addQuestionCounts({ { q, { 3, 1 } } }));
        QVERIFY(two.addQuestionCounts({ { q, { 2, 2 } } }));
        const auto stored = one.questionCounts();
        QVERIFY(stored);
        QCOMPARE(stored->value(q).asked, 5);
        QCOMPARE(stored->value(q).right, 3);
    }

    // A test killed with SIGKILL runs no clean-up of its own: its cluster must stop anyway.
    void clusterStopsWithAKilledTest()
    {
        m_cluster.stop();
        const int port = freePort();
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--hold-cluster"), m_bin, data(), QString::number(port), log() });
        QVERIFY(holder.waitForStarted());
        QByteArray line;
        while (!line.endsWith('\n') && holder.waitForReadyRead(60000))
            line += holder.readAllStandardOutput();
        QVERIFY2(line.startsWith("ready "), line.constData());
        const qint64 postmaster = line.mid(6).trimmed().toLongLong();
        QVERIFY(postmaster > 0 && !processGone(postmaster));
        QVERIFY(tool(QStringLiteral("pg_isready"), { "-q", "-h", "127.0.0.1", "-p", QString::number(port) }));

        ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished());
        bool gone = false;
        for (int i = 0; i < 300 && !gone; ++i) {
            gone = processGone(postmaster);
            if (!gone)
                QThread::msleep(100);
        }
        if (!gone)
            ::kill(static_cast<pid_t>(postmaster), SIGQUIT);
        QVERIFY2(gone, "the cluster outlived the process that started it");

        // The other tests may run after this one.
        QString error;
        QVERIFY2(m_cluster.start(m_bin, data(), m_port, log(), &error), qPrintable(error));
    }
};

int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--hold-cluster") == 0) {
        QCoreApplication app(argc, argv);
        return holdCluster(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
            QByteArray(argv[4]).toInt(), QString::fromLocal8Bit(argv[5]));
    }
    if (argc == 4 && qstrcmp(argv[1], "--settle") == 0) {
        QCoreApplication app(argc, argv);
        return settle(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestServerPostgres test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_server_postgres.moc"

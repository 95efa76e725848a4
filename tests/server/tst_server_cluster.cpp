// A local hub of three lumeno-server nodes behind HAProxy, on one throwaway PostgreSQL cluster
// and one Redis, every process a child of the test that the kernel stops when the test goes
// (however it ends). Two players on different nodes finish a match, a chat line reaches every
// node, a friend's status and the active count read the same on every node, a lottery is drawn
// once though every node's timer fires, players behind HAProxy are counted by their own
// addresses (HAProxy names them in a proxy header), and a node killed with SIGKILL mid-match
// loses nothing: the match goes on with a bot or is settled, and every balance adds up in the
// database.

#include "PostgresCluster.h"
#include "ServerFixture.h"
#include "protocol/records/C4_data.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <array>

using namespace lumeno;
using namespace lumeno::test;

namespace {

// A program run as a child that the kernel kills when the test process goes.
class Child
{
public:
    ~Child() { stop(); }
    bool start(const QString &program, const QStringList &args, const QString &log)
    {
        m_process = std::make_unique<QProcess>();
        m_process->setStandardOutputFile(log, QIODevice::Append);
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        const pid_t parent = ::getpid();
        m_process->setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(126);
        });
        m_process->start(program, args);
        return m_process->waitForStarted(5000);
    }
    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    void kill9()
    {
        if (!running())
            return;
        ::kill(pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(5000);
    }
    void stop()
    {
        if (!running())
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            kill9();
    }

private:
    std::unique_ptr<QProcess> m_process;
};

bool waitForPort(int port, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

struct Heard
{
    DataClass envelope;
    C4_data game;
};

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

// Opens a Connect Four pipeline on `port`, says the lobby page is open, and returns the seat.
int join(Pipe &p, int port, const Account &a)
{
    if (!p.open(quint16(port), session(a, Codes::REQUEST_PREPARE_CONNECT_4_PLAYER)))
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

// Reads until the match has begun (the first change of turn).
bool untilPlaying(Pipe &p)
{
    for (;;) {
        const auto h = next(p, 8000);
        if (!h)
            return false;
        if (h->game.gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN)
            return true;
    }
}

void dropDisc(Pipe &p, int column)
{
    C4_data d;
    d.gameRequest = Codes::GAME_REQUEST_C4_FILL_COLUMN;
    d.fillColumn = column;
    p.send(*JsonHelper::GetUtf8(d));
}

// One player of a match: drops its discs in its own column while it has room, on every turn
// the server highlights for it, until the result.
struct Player
{
    Pipe *pipe;
    int column;
    int heights[7] = {};
    int winner = -100; // the result's winner seat once heard

    // Handles what has arrived within `waitMs`; false when the pipeline stalled or closed.
    bool step(int waitMs)
    {
        const QByteArray body = pipe->next(waitMs);
        if (body.isNull())
            return pipe->socket().state() == QAbstractSocket::ConnectedState;
        const auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
        const auto g = JsonHelper::GetObject<C4_data>(body);
        if (!d || !g)
            return true;
        if (d->request == Codes::REQUEST_SYNC_GAME_WINNER)
            winner = d->gameSettings->winner;
        if (g->gameRequest == Codes::GAME_REQUEST_C4_FILL_COLUMN)
            ++heights[qBound(0, g->fillColumn, 6)];
        if (g->gameRequest == Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER) {
            int c = column;
            while (heights[c] >= 6)
                c = (c + 1) % 7;
            dropDisc(*pipe, c);
        }
        return true;
    }
};

// Plays every player until each has heard the result (or 20 s have passed).
void playToResult(QList<Player *> players)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        bool waiting = false;
        for (Player *p : players) {
            if (p->winner != -100)
                continue;
            waiting = true;
            if (!p->step(20))
                p->winner = -101;
        }
        if (!waiting || t.elapsed() > 20000)
            return;
    }
}

} // namespace

class TestServerCluster : public QObject
{
    Q_OBJECT

    static constexpr int kNodes = 3;
    // Connections a node holds from one player's address.
    static constexpr int kPerAddress = 6;
    // HAProxy connects to the nodes from this address, which they trust to name the player's;
    // the test's own connections to a node come from 127.0.0.1, as a player's would.
    static constexpr const char *kProxySource = "127.0.0.254";
    QTemporaryDir m_dir;
    QString m_pgBin;
    Cluster m_postgres;
    Child m_redis;
    Child m_haproxy;
    std::array<Child, kNodes> m_node;
    std::array<int, kNodes> m_port {};
    std::array<int, kNodes> m_http {};
    int m_pgPort = 0;
    int m_redisPort = 0;
    int m_front = 0;
    QSqlDatabase m_db;

    QString url() const { return QStringLiteral("postgresql://lumeno@127.0.0.1:%1/lumeno").arg(m_pgPort); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    bool startNode(int i)
    {
        const QStringList args { "--node-id", QStringLiteral("node%1").arg(i + 1), "--redis",
            QStringLiteral("127.0.0.1:%1").arg(m_redisPort), "--db", url(), "--port",
            QString::number(m_port[i]), "--http-port", QString::number(m_http[i]), "--operator-port", "0",
            "--threads", "1", "--max-per-address", QString::number(kPerAddress), "--trusted-proxies",
            QLatin1String(kProxySource), "--bot-wait-ms", "60000", "--bot-move-ms", "5", "--result-show-ms",
            "100", "--keepalive-ms", "1000", "--node-lease-ms", "1000", "--lottery-check-ms", "100" };
        return m_node[i].start(
                   QStringLiteral(LUMENO_SERVER_BIN), args, path(QStringLiteral("node%1.log").arg(i + 1)))
            && waitForPort(m_port[i], 20000);
    }

    Account guest(int node)
    {
        const auto r = exchange(quint16(m_port[node]), envelope(Codes::REQUEST_REGISTER_GUEST_USER));
        if (!r || r->response != Codes::RESPONSE_OK || !r->account)
            return {};
        return Account { r->account->id, r->account->credential, r->account->gamerTag };
    }

    // coins, cups as the database holds them.
    QPair<int, int> balance(int accountId)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT coins, cups FROM accounts WHERE id = ?"));
        q.addBindValue(accountId);
        if (!q.exec() || !q.next())
            return { -1, -1 };
        return { q.value(0).toInt(), q.value(1).toInt() };
    }

    int scalar(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    // The online status of `a`'s one friend, as `node` answers it.
    // 1 while a's first friend holds a match's pipeline (wherever it is), 0 otherwise: a
    // signed-in player reads online between matches too, with the activity of someone looking
    // around.
    int friendStatus(const Account &a, int node)
    {
        const auto r = exchange(quint16(m_port[node]), session(a, Codes::REQUEST_GET_FRIENDS_LIST));
        if (!r || !r->friends || r->friends->isEmpty())
            return -1;
        const Friend &f = r->friends->first();
        return f.onlineStatus == 1 && f.activity.startsWith(QLatin1String("Playing")) ? 1 : 0;
    }

    void befriend(const Account &a, const Account &b)
    {
        DataClass add = session(a, Codes::REQUEST_ADD_FRIEND);
        add.friend_.emplace().id = b.id;
        QCOMPARE(exchange(quint16(m_port[0]), add)->response, Codes::RESPONSE_OK);
        DataClass accept = session(b, Codes::REQUEST_ACCEPT_FRIEND);
        accept.friend_.emplace().id = a.id;
        QCOMPARE(exchange(quint16(m_port[1]), accept)->response, Codes::RESPONSE_OK);
    }

private slots:
    void initTestCase()
    {
        m_pgBin = postgresBin();
        if (m_pgBin.isEmpty())
            QSKIP("PostgreSQL is not installed");
        for (const char *tool : { "redis-server", "haproxy" })
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()
                && !QFile::exists(QStringLiteral("/usr/sbin/") + QLatin1String(tool)))
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
            QSKIP("running as root without runuser");
        QVERIFY(m_dir.isValid());

        // The store.
        const QString data = path(QStringLiteral("pg"));
        QDir().mkpath(data);
        if (::geteuid() == 0)
            QVERIFY(QProcess::execute(QStringLiteral("chown"), { "-R", "postgres", m_dir.path() }) == 0);
        QString out;
        QVERIFY2(
            runTool(m_pgBin, QStringLiteral("initdb"), { "-D", data, "-A", "trust", "-U", "lumeno" }, &out),
            qPrintable(out));
        m_pgPort = freePort();
        QVERIFY2(m_postgres.start(m_pgBin, data, m_pgPort, path(QStringLiteral("postgres.log")), &out),
            qPrintable(out));
        QVERIFY2(runTool(m_pgBin, QStringLiteral("createdb"),
                     { "-h", "127.0.0.1", "-p", QString::number(m_pgPort), "-U", "lumeno", "lumeno" }, &out),
            qPrintable(out));

        // What the nodes share live, with its own configuration: nothing written to disk.
        m_redisPort = freePort();
        QFile conf(path(QStringLiteral("redis.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("port %1\nbind 127.0.0.1\nsave \"\"\nappendonly no\ndir %2\n")
                       .arg(m_redisPort)
                       .arg(m_dir.path())
                       .toUtf8());
        conf.close();
        QVERIFY(m_redis.start(
            QStringLiteral("redis-server"), { conf.fileName() }, path(QStringLiteral("redis.log"))));
        QVERIFY(waitForPort(m_redisPort, 10000));

        // The nodes, one after another (the first makes the schema and the bots).
        for (int i = 0; i < kNodes; ++i) {
            m_port[i] = freePort();
            m_http[i] = freePort();
            QVERIFY2(startNode(i), qPrintable(QStringLiteral("node%1 did not start").arg(i + 1)));
        }

        // The one address in front.
        m_front = freePort();
        QString cfg = QStringLiteral("defaults\n  mode tcp\n  timeout connect 1s\n  timeout client 30s\n"
                                     "  timeout server 30s\n  option redispatch\n  retries 3\n"
                                     "listen game\n  bind 127.0.0.1:%1\n  balance roundrobin\n")
                          .arg(m_front);
        for (int i = 0; i < kNodes; ++i)
            cfg += QStringLiteral(
                "  server node%1 127.0.0.1:%2 send-proxy-v2 source %3 check inter 200 fall 1 rise 1\n")
                       .arg(i + 1)
                       .arg(m_port[i])
                       .arg(QLatin1String(kProxySource));
        QFile hcfg(path(QStringLiteral("haproxy.cfg")));
        QVERIFY(hcfg.open(QIODevice::WriteOnly));
        hcfg.write(cfg.toUtf8());
        hcfg.close();
        const QString haproxy = QStandardPaths::findExecutable(QStringLiteral("haproxy")).isEmpty()
            ? QStringLiteral("/usr/sbin/haproxy")
            : QStandardPaths::findExecutable(QStringLiteral("haproxy"));
        QVERIFY(
            m_haproxy.start(haproxy, { "-db", "-f", hcfg.fileName() }, path(QStringLiteral("haproxy.log"))));
        QVERIFY(waitForPort(m_front, 10000));

        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cluster-check"));
        m_db.setHostName(QStringLiteral("127.0.0.1"));
        m_db.setPort(m_pgPort);
        m_db.setUserName(QStringLiteral("lumeno"));
        m_db.setDatabaseName(QStringLiteral("lumeno"));
        QVERIFY2(m_db.open(), qPrintable(m_db.lastError().text()));
    }

    void cleanupTestCase()
    {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("cluster-check"));
        m_haproxy.stop();
        for (Child &n : m_node)
            n.stop();
        m_redis.stop();
        m_postgres.stop();
    }

    void playersOnTwoNodesFinishAMatch()
    {
        const Account a = guest(0);
        const Account b = guest(1);
        QVERIFY(a.id > 0 && b.id > 0);
        const auto startA = balance(a.id), startB = balance(b.id);
        Pipe pa, pb;
        QCOMPARE(join(pa, m_port[0], a), 0);
        QCOMPARE(join(pb, m_port[1], b), 1); // the same match, although on another node
        QVERIFY(untilPlaying(pa));
        QVERIFY(untilPlaying(pb));
        // a stacks column 0, b column 1: whoever moves first has four in a row first.
        Player playerA { &pa, 0 }, playerB { &pb, 1 };
        playToResult({ &playerA, &playerB });
        QVERIFY(playerA.winner == 0 || playerA.winner == 1);
        QCOMPARE(playerB.winner, playerA.winner);
        // The winner's coins once, each entry fee once.
        QTRY_COMPARE(balance(a.id).first, startA.first + (playerA.winner == 0 ? 20 : 0));
        QCOMPARE(balance(b.id).first, startB.first + (playerA.winner == 1 ? 20 : 0));
        QCOMPARE(balance(a.id).second, startA.second - 1);
        QCOMPARE(balance(b.id).second, startB.second - 1);
    }

    void chatLineReachesEveryNode()
    {
        std::array<Account, kNodes> members;
        std::array<Pipe, kNodes> room;
        for (int i = 0; i < kNodes; ++i) {
            members[i] = guest(i);
            QVERIFY(room[i].open(
                quint16(m_port[i]), session(members[i], Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
            QVERIFY(!room[i].next().isNull()); // the greeting
            QVERIFY(!room[i].next().isNull()); // the history
        }
        ChatRoomClass line;
        line.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
        line.newMessage.emplace().message = QStringLiteral("hello from node 2");
        room[1].send(*JsonHelper::GetUtf8(line));
        for (int i = 0; i < kNodes; ++i) {
            bool heard = false;
            for (int k = 0; k < 10 && !heard; ++k) {
                const QByteArray body = room[i].next(3000);
                QVERIFY2(!body.isNull(), qPrintable(QStringLiteral("node%1 heard nothing").arg(i + 1)));
                const auto m = JsonHelper::GetObject<ChatRoomClass>(body);
                heard = m && m->newMessage && m->newMessage->message == QStringLiteral("hello from node 2");
            }
            QVERIFY2(heard, qPrintable(QStringLiteral("node%1 missed the line").arg(i + 1)));
        }
        // The history reads the same whichever node a new member reaches.
        Pipe late;
        QVERIFY(late.open(quint16(m_port[2]), session(guest(2), Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
        QVERIFY(!late.next().isNull());
        const auto history = JsonHelper::GetObject<ChatRoomClass>(late.next());
        QVERIFY(history && history->lastMessages && !history->lastMessages->isEmpty());
        QCOMPARE(history->lastMessages->last().message, QStringLiteral("hello from node 2"));
    }

    void friendStatusAndCountsFromEveryNode()
    {
        const Account a = guest(2);
        const Account c = guest(0);
        befriend(a, c);
        auto status = [&](int node) { return friendStatus(c, node); };
        QCOMPARE(status(0), 0);
        Pipe lobby;
        QVERIFY(join(lobby, m_port[2], a) >= 0); // a waits in a lobby on node 3
        for (int node = 0; node < kNodes; ++node)
            QTRY_COMPARE_WITH_TIMEOUT(status(node), 1, 3000);
        const auto r = exchange(quint16(m_port[0]), session(c, Codes::REQUEST_GET_FRIENDS_LIST));
        QVERIFY(r && r->friends && !r->friends->first().activity.isEmpty());

        auto total = [&](int node) {
            DataClass ask = envelope(Codes::REQUEST_GET_ACTIVE_PLAYERS);
            ask.account->id = c.id;
            const auto t = exchange(quint16(m_port[node]), ask);
            return t && t->onlinePlayers ? t->onlinePlayers->value(QStringLiteral("Total"), -1) : -1;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(total(0) > 0 && total(0) == total(1) && total(1) == total(2),
            qPrintable(QStringLiteral("%1 %2 %3").arg(total(0)).arg(total(1)).arg(total(2))), 5000);

        lobby.close();
        for (int node = 0; node < kNodes; ++node)
            QTRY_COMPARE_WITH_TIMEOUT(status(node), 0, 3000);
    }

    // Redis restarting costs at most what was in flight: a player who joins a lobby while it is
    // away is still seated, the nodes find each other again, and presence and chat span the hub.
    void redisRestartCostsOnlyLiveState()
    {
        const Account a = guest(2);
        const Account c = guest(0);
        befriend(a, c);
        std::array<Pipe, 2> room;
        const std::array<int, 2> roomNodes { 0, 2 };
        for (int i = 0; i < 2; ++i) {
            QVERIFY(room[i].open(quint16(m_port[roomNodes[i]]),
                session(guest(roomNodes[i]), Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
            QVERIFY(!room[i].next().isNull());
            QVERIFY(!room[i].next().isNull());
        }

        m_redis.kill9();
        Pipe lobby;
        QVERIFY(join(lobby, m_port[2], a) >= 0); // seated on its own node meanwhile
        QVERIFY(m_redis.start(QStringLiteral("redis-server"), { path(QStringLiteral("redis.conf")) },
            path(QStringLiteral("redis.log"))));
        QVERIFY(waitForPort(m_redisPort, 10000));

        // Once the nodes have subscribed again, they tell each other who is on them.
        QTRY_COMPARE_WITH_TIMEOUT(
            friendStatus(c, 0), 1, 15000); // a bound: a loaded machine resubscribes late
        // A line reaches the other node again (lines sent while the subscriptions come back may
        // be lost: they are live state).
        bool heard = false;
        for (int attempt = 0; attempt < 20 && !heard; ++attempt) {
            ChatRoomClass line;
            line.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
            line.newMessage.emplace().message = QStringLiteral("after the restart %1").arg(attempt);
            room[0].send(*JsonHelper::GetUtf8(line));
            for (QByteArray body = room[1].next(300); !body.isNull() && !heard; body = room[1].next(50)) {
                const auto m = JsonHelper::GetObject<ChatRoomClass>(body);
                heard = m && m->newMessage
                    && m->newMessage->message.startsWith(QStringLiteral("after the restart"));
            }
        }
        QVERIFY(heard);
        lobby.close();
        QTRY_COMPARE_WITH_TIMEOUT(friendStatus(c, 0), 0, 3000);
    }

    // Every connection reaches a node from HAProxy's address, and HAProxy names the player's in
    // its proxy header: one address that holds as many pipelines as every node allows it is
    // refused the next, while a player from another address still gets in.
    void playersBehindTheProxyCountedByTheirOwnAddress()
    {
        const QString crowded = QStringLiteral("127.0.0.2"), other = QStringLiteral("127.0.0.3");
        std::vector<std::unique_ptr<Pipe>> held;
        int admitted = 0, refused = 0;
        for (int i = 0; i < kNodes * kPerAddress + 1; ++i) {
            const Account a = guest(i % kNodes);
            QVERIFY(a.id > 0);
            held.push_back(std::make_unique<Pipe>());
            // A refused connection may be closed before the handshake is written.
            if (held.back()->open(
                    quint16(m_front), session(a, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER), crowded)
                && !held.back()->next(8000).isNull())
                ++admitted;
            else
                ++refused;
        }
        QVERIFY2(admitted >= kPerAddress && admitted <= kNodes * kPerAddress && refused >= 1,
            qPrintable(QStringLiteral("%1 admitted, %2 refused").arg(admitted).arg(refused)));
        Pipe newcomer;
        QVERIFY(newcomer.open(
            quint16(m_front), session(guest(0), Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER), other));
        QVERIFY2(!newcomer.next(8000).isNull(), "a player from another address was refused");
    }

    void lotteryDrawnOnceByEveryNodesTimer()
    {
        const int running = scalar(QStringLiteral("SELECT id FROM lotteries WHERE drawn = 0"));
        QVERIFY(running > 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM lotteries WHERE drawn = 0")), 1);
        for (int i = 0; i < 6; ++i)
            QVERIFY(guest(i % kNodes).id > 0); // ticket holders
        QSqlQuery q(m_db);
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO lottery_tickets (lottery_id, account_id, tickets) SELECT %1, id, 3 "
                           "FROM accounts WHERE bot = 0 ORDER BY id LIMIT 8 ON CONFLICT DO NOTHING")
                .arg(running)));
        // Due now: every node's timer finds it within a tenth of a second.
        QVERIFY(q.exec(QStringLiteral("UPDATE lotteries SET finish_time = 1 WHERE id = %1").arg(running)));
        QTRY_COMPARE_WITH_TIMEOUT(
            scalar(QStringLiteral("SELECT drawn FROM lotteries WHERE id = %1").arg(running)), 1, 5000);
        QTest::qWait(500); // every node has looked again meanwhile
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM lotteries WHERE drawn = 0")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM lotteries WHERE id > %1").arg(running)), 1);
        // The hourly pruning of score events, which every node ran as it started, is one node's.
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM cluster_jobs WHERE name = 'score-events-pruning' "
                                  "AND holder LIKE 'node_@%'")),
            1);
        // One prize per winner: no second draw overwrote the first.
        QCOMPARE(scalar(QStringLiteral(
                     "SELECT COUNT(DISTINCT owner_id) FROM prizes WHERE lottery_id = %1 AND owner_id > 0")
                            .arg(running)),
            scalar(QStringLiteral("SELECT COUNT(*) FROM prizes WHERE lottery_id = %1 AND owner_id > 0")
                       .arg(running)));
    }

    void nodeKilledMidMatch()
    {
        // a on node 1 hosts the match; b's pipeline is on node 2, which dies mid-match.
        const Account a = guest(0);
        const Account b = guest(1);
        const auto startA = balance(a.id), startB = balance(b.id);
        Pipe pa, pb;
        QCOMPARE(join(pa, m_port[0], a), 0);
        QCOMPARE(join(pb, m_port[1], b), 1);
        QVERIFY(untilPlaying(pa));
        QVERIFY(untilPlaying(pb));
        m_node[1].kill9();
        // Once b's node is known dead a bot plays b's seat: a sees a disc of seat 1 fall.
        bool botPlayed = false;
        int heights[7] = {};
        QElapsedTimer t;
        t.start();
        while (!botPlayed && t.elapsed() < 10000) {
            const auto h = next(pa, 10000);
            QVERIFY2(h, "the match stalled");
            if (h->game.gameRequest == Codes::GAME_REQUEST_C4_FILL_COLUMN) {
                ++heights[qBound(0, h->game.fillColumn, 6)];
                botPlayed = h->game.fillWith == 1;
            }
            if (h->game.gameRequest == Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER)
                dropDisc(pa, heights[0] < 6 ? 0 : 2);
        }
        QVERIFY(botPlayed);
        // b comes back through the one address, on a live node.
        const auto back = exchange(quint16(m_front), session(b, 0));
        QVERIFY(back && back->response > 0 && back->account);
        QCOMPARE(back->account->id, b.id);
        // a leaves too: the match, begun and left by every player, keeps a's fee. Every balance
        // adds up: no award, a's fee once; b's fee settled once, kept with the match or given
        // back with what the dead node left, whichever came first.
        pa.close();
        QTRY_COMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM entry_fees WHERE account_id IN (%1, %2)")
                                .arg(a.id)
                                .arg(b.id)),
            0);
        QCOMPARE(balance(a.id), qMakePair(startA.first, startA.second - 1));
        QCOMPARE(balance(b.id).first, startB.first);
        QVERIFY(balance(b.id).second == startB.second || balance(b.id).second == startB.second - 1);

        // The node comes back and plays its part again.
        QVERIFY(startNode(1));
        const Account c = guest(1);
        const Account d = guest(2);
        Pipe pc, pd;
        QCOMPARE(join(pc, m_port[1], c), 0);
        QCOMPARE(join(pd, m_port[2], d), 1);
    }

    void hostKilledMidMatch()
    {
        // a on node 3 hosts the match; b plays from node 1; node 3 dies mid-match.
        const Account a = guest(2);
        const Account b = guest(0);
        const auto startA = balance(a.id), startB = balance(b.id);
        Pipe pa, pb;
        QCOMPARE(join(pa, m_port[2], a), 0);
        QCOMPARE(join(pb, m_port[0], b), 1);
        QVERIFY(untilPlaying(pa));
        QVERIFY(untilPlaying(pb));
        m_node[2].kill9();
        // b's pipeline drops once the host is known dead, and the unfinished match gives both
        // entry fees back: b's by b's node, a's by the live node that settles the dead one.
        QVERIFY(pb.waitClosed(5000));
        QTRY_COMPARE(balance(b.id), startB);
        QTRY_COMPARE(balance(a.id), startA);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM entry_fees")), 0);
        const auto back = exchange(quint16(m_front), session(a, 0));
        QVERIFY(back && back->response > 0 && back->account && back->account->id == a.id);
        QVERIFY(startNode(2));
    }
};

QTEST_GUILESS_MAIN(TestServerCluster)
#include "tst_server_cluster.moc"

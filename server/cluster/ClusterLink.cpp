/*
 * Connects this node to the others of the hub through Redis channels and keys, and through a table
 * of leases in the database. The sending methods fill a ClusterMessage, which publish() stamps and
 * sends; incoming ones pass from received() on the subscriber's thread to handle() on the hub,
 * except frames for pipelines, which go straight to the I/O threads. Leases decide which nodes are
 * alive: a timer renews this node's own, settles lapsed ones and lets leasesRead() drop the nodes
 * that went. start() comes before the rest, and stop() undoes it.
 */
#include "cluster/ClusterLink.h"

#include "IoWorker.h"
#include "Logging.h"
#include "ServerContext.h"
#include "StoreWriter.h"
#include "hub/Hub.h"
#include "protocol/Clock.h"
#include "redis/RedisSubscriber.h"
#include "redis/RedisWorker.h"

namespace lumeno::server {

namespace {
// Who gathers a game now: kept while the node's lease holds and its lobby still takes players,
// and given to the asker when nobody does. One script, so two askers at the same moment get
// the same answer.
const QByteArray kPickHost = QByteArrayLiteral(R"lua(
local host = redis.call('GET', KEYS[1])
if host then
  for i = 3, #ARGV do
    if ARGV[i] == host then return host end
  end
end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
return ARGV[1]
)lua");

// Comparing and deleting in one script keeps a node from removing a key that passed to another
// node between the two steps.
const QByteArray kClearIfMine = QByteArrayLiteral(R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0
)lua");

// A sorted set shared by the nodes: the member is a player's id, the score the epoch milliseconds
// at which a node last stamped that player.
const QByteArray kActiveKey = QByteArrayLiteral("lumeno:active");

// What a dead node leaves: the entry fees still recorded under its name belong to matches that
// never ended, and come back as a lobby gives them back for a match that never starts. Each
// fee once, even against the node's own settlement when it starts again; the claim of the
// lapse and the fees go in one transaction, so a settler that dies on the way leaves the lapse
// unclaimed for the next.
void settleNode(Store &store, const QString &node, qint64 now)
{
    // No value means there is nothing here for this node to settle, a negative one that settling
    // failed, and 0 or more is the number of fees given back.
    const std::optional<int> given = store.settleLapsedNode(node, now);
    if (!given)
        return; // not this node's to settle
    if (*given < 0)
        qCWarning(lcServer) << "the entry fees node" << node << "left could not be settled";
    else
        qCInfo(lcServer) << "node" << node << "left the hub:" << *given << "entry fees given back";
}

QByteArray gatherKey(const QString &gameKey)
{
    return QByteArrayLiteral("lumeno:gather:") + gameKey.toUtf8();
}
} // namespace

ClusterLink::ClusterLink(ServerContext &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_node(server.options.nodeId)
    , m_hubChannel(QByteArrayLiteral("lumeno:hub"))
    , m_ownChannel(channelOf(server.options.nodeId))
{
}

ClusterLink::~ClusterLink()
{
    stop();
}

QByteArray ClusterLink::channelOf(const QString &node) const
{
    return QByteArrayLiteral("lumeno:node:") + node.toUtf8();
}

// The steps go from what can fail to what runs on its own: the Redis probe, the database, the
// first lease, and only then the subscriber and the timers. On false `error` is filled in, and
// what was already opened is left for stop() to close.
bool ClusterLink::start(Hub *hub, QString *error)
{
    m_hub = hub;
    // The start time tells this run of the node from earlier ones under the same name; it goes
    // into the lease and into each message.
    m_started = Clock::instance().epochMs();
    QString host;
    quint16 port = 0;
    if (!parseRedisAddress(m_server.options.redis, &host, &port)) {
        *error = QStringLiteral("not a Redis address: %1").arg(m_server.options.redis);
        return false;
    }
    {
        RedisConnection probe(host, port);
        const RedisReply pong = probe.command({ QByteArrayLiteral("PING") });
        if (!pong.ok()) {
            *error = QStringLiteral("cannot reach Redis at %1: %2")
                         .arg(m_server.options.redis, QString::fromUtf8(pong.string));
            return false;
        }
    }
    // The object's address in the connection name keeps two links in one process apart even when
    // they carry the same node name.
    m_leases = std::make_unique<StoreWriter>(
        m_server.options.db, QStringLiteral("lumeno-cluster-%1-%2").arg(m_node).arg(quintptr(this)));
    if (!m_leases->open()) {
        *error = QStringLiteral("cannot open the database for the node's lease");
        return false;
    }
    // The lease table, and this node's first lease, before anyone may take it for dead.
    std::atomic<int> ready { -1 };
    const qint64 until = m_started + m_server.options.nodeLeaseMs;
    const QString node = m_node;
    const qint64 startedAt = m_started;
    QList<NodeLease> leases;
    std::mutex mutex;
    std::condition_variable done;
    // The job uses the locals of start() by reference, which holds because start() waits below
    // until `ready` leaves -1: 1 for a written lease, 0 for a failure.
    m_leases->post([&](Store &store) {
        bool ok = false;
        {
            const JobLock lock(store, QStringLiteral("schema"));
            // The chain stops at the first failure, so no lease is written without the lock and
            // the tables.
            ok = lock && store.ensureClusterTables() && store.renewNodeLease(node, until, startedAt);
            if (ok)
                leases = store.nodeLeases();
        }
        // Notifying with the mutex held keeps start() from returning, and destroying `done`,
        // before notify_all() has been made.
        std::lock_guard g(mutex);
        ready = ok ? 1 : 0;
        done.notify_all();
    });
    {
        std::unique_lock g(mutex);
        done.wait(g, [&] { return ready.load() >= 0; });
    }
    if (ready.load() != 1) {
        *error = QStringLiteral("cannot write the node's lease in the database");
        return false;
    }
    const qint64 now = Clock::instance().epochMs();
    for (const NodeLease &l : leases)
        if (l.node != m_node && l.leaseUntil >= now)
            m_alive.insert(l.node);

    m_redis = std::make_unique<RedisWorker>(host, port);
    m_redis->start();
    m_subscriber = std::make_unique<RedisSubscriber>(
        host, port, QByteArrayList { m_hubChannel, m_ownChannel },
        [this](const QByteArray &channel, const QByteArray &payload) { received(channel, payload); },
        [this] {
            // The hello is posted to the hub and not sent from here, because it is built from the
            // hub's own presence.
            if (!m_stopping)
                m_hub->post([this] { sayHello(); });
        });
    m_subscriber->start();

    connect(&m_leaseTimer, &QTimer::timeout, this, &ClusterLink::renewLease);
    // Renewing at a third of the lease leaves time for another try when one round is late: a lease
    // of 9000 ms is renewed every 3000 ms. Very short leases are renewed every 50 ms at the most.
    m_leaseTimer.start(qMax(50, m_server.options.nodeLeaseMs / 3));
    m_server.active.collectFresh();
    connect(&m_activeTimer, &QTimer::timeout, this, &ClusterLink::countActive);
    m_activeTimer.start(1000);
    countActive();
    return true;
}

// The flag goes up first, so messages and callbacks already on their way are dropped. The
// subscriber stops before the Redis worker, and the lease is given up last. A second call finds
// the pointers empty and does nothing more.
void ClusterLink::stop()
{
    m_stopping = true;
    m_leaseTimer.stop();
    m_activeTimer.stop();
    if (m_subscriber)
        m_subscriber->stop();
    m_subscriber.reset();
    if (m_redis)
        m_redis->stop();
    m_redis.reset();
    if (m_leases) {
        // A node that stops on purpose gives its lease up, so the others settle what it leaves
        // without waiting for the lease to run out.
        const QString node = m_node;
        const qint64 startedAt = m_started;
        // The lease is rewritten to end 1 ms ago, which the others read as lapsed at their next
        // round. StoreWriter::stop() runs what is queued, so this job is done before the thread
        // ends.
        m_leases->post([node, startedAt](Store &store) {
            store.renewNodeLease(node, Clock::instance().epochMs() - 1, startedAt);
        });
        m_leases->stop();
    }
    m_leases.reset();
}

void ClusterLink::publish(const QByteArray &channel, ClusterMessage m)
{
    // Before start() and after stop() a message is dropped without a word to the caller.
    if (!m_redis)
        return;
    m.from = m_node;
    m.started = m_started;
    m_redis->publish(channel, m.encode());
}

qint64 ClusterLink::publishedMessages() const
{
    return m_redis ? m_redis->published() : 0;
}

// On the subscriber's thread.
void ClusterLink::received(const QByteArray &channel, const QByteArray &payload)
{
    Q_UNUSED(channel)
    auto m = ClusterMessage::decode(payload);
    // What this node publishes on the hub's channel comes back to it as well; handling it would
    // count its own players and sign-ins twice.
    if (!m || m->from == m_node || m_stopping)
        return;
    if (m->kind == ClusterMessage::ToPipes) {
        // Frames from a match's node for this node's pipelines go to their I/O threads at once:
        // the hub has nothing to add to them. They keep their order: what the same node sends
        // next through the hub (a keep-alive, a close) reaches the I/O thread after them.
        deliverDirectly(m->pipes, m->body);
        return;
    }
    m_hub->post([this, msg = std::move(*m)] { handle(msg); });
}

// On the subscriber's thread.
void ClusterLink::deliverDirectly(const QList<quint64> &pipes, const QByteArray &frame)
{
    // The callback gets a worker together with the ids that are its own. The posted job runs
    // later, so it takes its own copy of the frame, not the reference held here.
    m_server.pipeOwners.dispatch(pipes, [&frame](IoWorker *w, QVector<quint64> &&ids) {
        w->post([w, ids = std::move(ids), frame] { w->sendToMany(ids, frame); });
    });
}

// Nodes that hear the hello answer with a snapshot on this node's own channel, so both sides learn
// each other's presence.
void ClusterLink::sayHello()
{
    publish(m_hubChannel, presenceSnapshot(ClusterMessage::Hello));
}

// Each entry adds two numbers (user, pipelines) and two texts (activity, game key).
// applySnapshot() reads them back in the same steps of two, so the two must change together.
ClusterMessage ClusterLink::presenceSnapshot(ClusterMessage::Kind kind) const
{
    ClusterMessage m;
    m.kind = kind;
    for (const Hub::PresenceEntry &e : m_hub->ownPresence()) {
        m.numbers << e.userId << e.pipes;
        m.texts << e.activity << e.gameKey;
    }
    return m;
}

void ClusterLink::applySnapshot(const ClusterMessage &m)
{
    // The snapshot replaces what was known of the node; without this drop a second one would count
    // its players twice.
    m_server.presence.dropNode(m.from);
    // Stops at the shorter of the two lists, so a cut-off message gives only whole entries.
    // Numbers 7, 2 with two texts make two joins for user 7.
    for (qsizetype i = 0; i + 1 < m.numbers.size() && 2 * (i / 2) + 1 < m.texts.size(); i += 2) {
        for (qint64 k = 0; k < m.numbers[i + 1]; ++k)
            m_server.presence.remoteJoin(m.from, int(m.numbers[i]), m.texts[i], m.texts[i + 1]);
    }
}

// Applies one message on the hub. The name and start time are looked at first, then the kind; a
// message with fewer fields than its kind needs is dropped, so the list sizes must be tested
// before the reads.
void ClusterLink::handle(const ClusterMessage &m)
{
    if (m_stopping)
        return;
    // A node that was restarted under the same name is a new instance: what the old one
    // carried is gone.
    auto known = m_instances.find(m.from);
    if (known == m_instances.end()) {
        m_instances.insert(m.from, m.started);
    } else if (*known != m.started) {
        // With 1000 known, a message stamped 900 is ignored, while one stamped 1200 first clears
        // what the old instance left and is then handled as usual.
        const bool newer = m.started > *known;
        if (!newer)
            return; // a late word from the instance that was replaced
        *known = m.started;
        m_hub->nodeGone(m.from);
        m_server.presence.dropNode(m.from);
    }
    // Hearing from a node makes it a candidate host at once, without waiting for the next reading
    // of the leases.
    m_alive.insert(m.from);
    switch (m.kind) {
    case ClusterMessage::Attach: {
        if (m.pipes.isEmpty() || m.numbers.size() < 5 || m.texts.size() < 4)
            return;
        // The fields are read in the order attach() writes them. The sender's pipeline id becomes
        // originPipe, as ids are given out by each node for itself.
        PipeInfo info;
        info.node = m.from;
        info.originPipe = m.pipes[0];
        info.userId = int(m.numbers[0]);
        info.score = int(m.numbers[1]);
        info.prepareCode = int(m.numbers[2]);
        info.cupsPaid = int(m.numbers[3]);
        info.mutedUntil = m.numbers[4];
        info.gamerTag = m.texts[0];
        info.title = m.texts[1];
        info.language = m.texts[2];
        info.gameKey = m.texts[3];
        // The three rating values come as a group; with fewer texts the rating keeps the defaults
        // of PipeInfo.
        if (m.texts.size() >= 7)
            info.rating = { m.texts[4].toDouble(), m.texts[5].toDouble(), m.texts[6].toDouble() };
        m_hub->carriedAttach(info);
        return;
    }
    case ClusterMessage::FromPipe:
        if (!m.pipes.isEmpty())
            m_hub->carriedMessage(m.from, m.pipes[0], m.body);
        return;
    case ClusterMessage::Detach:
        if (!m.pipes.isEmpty())
            m_hub->carriedDetached(m.from, m.pipes[0]);
        return;
    case ClusterMessage::ToPipes:
        deliverDirectly(m.pipes, m.body); // taken on the subscriber's thread already
        return;
    case ClusterMessage::KeepAlive:
        if (!m.pipes.isEmpty())
            m_hub->deliverKeepAlive(m.pipes[0], m.body);
        return;
    case ClusterMessage::Close:
        if (!m.pipes.isEmpty())
            m_hub->deliverClose(m.pipes[0]);
        return;
    case ClusterMessage::Chat:
        if (m.numbers.size() >= 2 && m.texts.size() >= 2)
            m_hub->remoteChat(ChatRow { int(m.numbers[0]), m.texts[0], m.texts[1], m.numbers[1] }, m.body);
        return;
    case ClusterMessage::Presence:
        if (m.numbers.size() >= 2 && m.texts.size() >= 2) {
            if (m.numbers[1] > 0)
                m_server.presence.remoteJoin(m.from, int(m.numbers[0]), m.texts[0], m.texts[1]);
            else
                m_server.presence.remoteLeave(m.from, int(m.numbers[0]), m.texts[1]);
        }
        return;
    case ClusterMessage::Hello:
        applySnapshot(m);
        // The answer goes to the asker alone and is a Snapshot, which is not answered in turn, so
        // the exchange ends here.
        publish(channelOf(m.from), presenceSnapshot(ClusterMessage::Snapshot));
        return;
    case ClusterMessage::Snapshot:
        applySnapshot(m);
        return;
    case ClusterMessage::SignIn:
        // The time is this node's own: monotonic clocks of two machines cannot be compared, so the
        // message carries none.
        if (!m.numbers.isEmpty() && !m.texts.isEmpty())
            m_server.signIns.learn(m.texts[0], m.body, m.numbers[0] != 0, Clock::instance().monotonicMs());
        return;
    case ClusterMessage::Moderation:
        if (m.numbers.size() >= 3 && !m.texts.isEmpty())
            m_hub->applyModeration(int(m.numbers[0]), int(m.numbers[1]), m.texts[0], m.numbers[2]);
        return;
    }
}

// Finds the node that gathers players for a game and hands its name to `done`. Without Redis
// `done` is called at once with this node; otherwise it runs later on the hub, after the Redis
// thread has the answer.
void ClusterLink::pickHost(const QString &gameKey, int botWaitMs, std::function<void(const QString &)> done)
{
    if (!m_redis) {
        done(m_node);
        return;
    }
    // The script gets the gather key, this node's name, the lifetime and then the living nodes. A
    // bot wait of 5000 ms makes the key last 7000 ms. m_alive leaves this node out, so when the
    // key already names it, the script sets it again with a fresh lifetime.
    RedisCommand eval { QByteArrayLiteral("EVAL"), kPickHost, QByteArrayLiteral("1"), gatherKey(gameKey),
        m_node.toUtf8(), QByteArray::number(qMax(1000, botWaitMs + 2000)) };
    for (const QString &n : std::as_const(m_alive))
        eval.append(n.toUtf8());
    Hub *hub = m_hub;
    const QString self = m_node;
    m_redis->post([eval, hub, self, done = std::move(done)](RedisConnection &redis) mutable {
        const RedisReply r = redis.command(eval);
        // When Redis fails, this node gathers the game itself, so the waiting player still gets an
        // answer.
        const QString host = r.type == RedisReply::String ? QString::fromUtf8(r.string) : self;
        hub->post([done = std::move(done), host] { done(host); });
    });
}

// Only this node's own claim is removed; if another node has taken over the game, its key stays.
void ClusterLink::gatherClosed(const QString &gameKey)
{
    if (!m_redis)
        return;
    const RedisCommand eval { QByteArrayLiteral("EVAL"), kClearIfMine, QByteArrayLiteral("1"),
        gatherKey(gameKey), m_node.toUtf8() };
    m_redis->post([eval](RedisConnection &redis) { redis.command(eval); });
}

// Tells the host about a pipeline that lives on this node. Numbers and texts are read by position
// in handle(), so a new field belongs at the end of its list.
void ClusterLink::attach(const QString &host, const PipeInfo &info)
{
    ClusterMessage m;
    m.kind = ClusterMessage::Attach;
    m.pipes = { info.id };
    m.numbers = { info.userId, info.score, info.prepareCode, info.cupsPaid, info.mutedUntil };
    // Seventeen significant digits bring a double back from text exactly as it was.
    m.texts = { info.gamerTag, info.title, info.language, info.gameKey,
        QString::number(info.rating.rating, 'g', 17), QString::number(info.rating.deviation, 'g', 17),
        QString::number(info.rating.volatility, 'g', 17) };
    publish(channelOf(host), m);
}

// This and detach() speak from the pipeline's node to the match's host; toPipes(), keepAlive() and
// close() go the other way, with ids of the node that receives them.
void ClusterLink::fromPipe(const QString &host, quint64 pipe, const QByteArray &body)
{
    sendAboutPipes(host, ClusterMessage::FromPipe, { pipe }, body);
}

void ClusterLink::detach(const QString &host, quint64 pipe)
{
    sendAboutPipes(host, ClusterMessage::Detach, { pipe });
}

void ClusterLink::toPipes(const QString &node, const QList<quint64> &pipes, const QByteArray &frame)
{
    sendAboutPipes(node, ClusterMessage::ToPipes, pipes, frame);
}

void ClusterLink::keepAlive(const QString &node, quint64 pipe, const QByteArray &frame)
{
    sendAboutPipes(node, ClusterMessage::KeepAlive, { pipe }, frame);
}

void ClusterLink::close(const QString &node, quint64 pipe)
{
    sendAboutPipes(node, ClusterMessage::Close, { pipe });
}

void ClusterLink::sendAboutPipes(
    const QString &node, ClusterMessage::Kind kind, const QList<quint64> &pipes, const QByteArray &body)
{
    ClusterMessage m;
    m.kind = kind;
    m.pipes = pipes;
    m.body = body;
    publish(channelOf(node), m);
}

void ClusterLink::chat(const ChatRow &row, const QByteArray &frame)
{
    ClusterMessage m;
    m.kind = ClusterMessage::Chat;
    m.numbers = { row.ownerId, row.at };
    m.texts = { row.ownerName, row.message };
    m.body = frame;
    publish(m_hubChannel, m);
}

void ClusterLink::presence(int userId, const QString &activity, const QString &gameKey, bool joined)
{
    ClusterMessage m;
    m.kind = ClusterMessage::Presence;
    // The receiver tests only the sign: above 0 is a join, anything else a leave.
    m.numbers = { userId, joined ? 1 : -1 };
    m.texts = { activity, gameKey };
    publish(m_hubChannel, m);
}

void ClusterLink::moderation(int action, int userId, const QString &text, qint64 until)
{
    ClusterMessage m;
    m.kind = ClusterMessage::Moderation;
    m.numbers = { action, userId, until };
    m.texts = { text };
    publish(m_hubChannel, m);
}

void ClusterLink::signInOutcome(const QString &tag, const QByteArray &address, bool signedIn)
{
    if (m_stopping)
        return;
    ClusterMessage m;
    m.kind = ClusterMessage::SignIn;
    m.numbers = { signedIn ? 1 : 0 };
    m.texts = { tag };
    // The address travels as raw bytes in the body, and the receiving throttle groups it by its
    // own rule.
    m.body = address;
    publish(m_hubChannel, m);
}

// One round at a time: the flag stays up until leasesRead() has run on the hub, so a slow database
// does not gather a queue of renewals.
void ClusterLink::renewLease()
{
    if (!m_leases || m_leaseRenewing)
        return;
    m_leaseRenewing = true;
    const QString node = m_node;
    const qint64 startedAt = m_started;
    const qint64 leaseMs = m_server.options.nodeLeaseMs;
    Hub *hub = m_hub;
    m_leases->post([this, node, startedAt, leaseMs, hub](Store &store) {
        const qint64 now = Clock::instance().epochMs();
        // This node's lease is renewed before the table is read, and before it may spend time
        // settling others.
        store.renewNodeLease(node, now + leaseMs, startedAt);
        QList<NodeLease> leases = store.nodeLeases();
        // Every lapsed node that nobody settled yet: this node settles it, once.
        for (const NodeLease &l : std::as_const(leases)) {
            // A lease that ends exactly at `now` still holds, the same limit as in leasesRead().
            if (l.node == node || l.leaseUntil >= now)
                continue;
            settleNode(store, l.node, now);
        }
        hub->post([this, leases] { leasesRead(leases); });
    });
}

void ClusterLink::leasesRead(const QList<NodeLease> &leases)
{
    m_leaseRenewing = false;
    const qint64 now = Clock::instance().epochMs();
    QSet<QString> alive;
    for (const NodeLease &l : leases)
        if (l.node != m_node && l.leaseUntil >= now)
            alive.insert(l.node);
    // Nodes that were alive at the last reading and are not now. Forgetting the instance lets the
    // node come back later as one heard for the first time.
    for (const QString &gone : m_alive - alive) {
        qCInfo(lcServer) << "node" << gone << "left the hub";
        m_hub->nodeGone(gone);
        m_server.presence.dropNode(gone);
        m_instances.remove(gone);
    }
    m_alive = alive;
}

void ClusterLink::countActive()
{
    if (!m_redis)
        return;
    // The players seen here since the last count, and once a minute those on a pipeline here,
    // stamped now; the count is every player stamped within the active window by any node.
    const qint64 now = Clock::instance().epochMs();
    QSet<int> ids;
    for (int id : m_server.active.takeFresh())
        ids.insert(id);
    // Round 0 is the call made by start(), so players already on a pipeline are stamped at once,
    // then again every 60 rounds of one second.
    if (m_activeRounds++ % 60 == 0)
        for (int id : m_server.presence.localUsers())
            ids.insert(id);
    QList<RedisCommand> commands;
    // ZADD needs at least one score and member, so it is left out when there is nobody to stamp.
    // Stamping a known id moves its score, so a player seen on two nodes counts once.
    if (!ids.isEmpty()) {
        RedisCommand add { QByteArrayLiteral("ZADD"), kActiveKey };
        for (int id : std::as_const(ids))
            add << QByteArray::number(now) << QByteArray::number(id);
        commands.append(add);
    }
    // Old stamps go before the count is taken: at 1,000,000 with a window of 300,000, scores up to
    // 700,000 are removed.
    commands.append({ QByteArrayLiteral("ZREMRANGEBYSCORE"), kActiveKey, QByteArrayLiteral("-inf"),
        QByteArray::number(now - m_server.active.windowMs()) });
    commands.append({ QByteArrayLiteral("ZCARD"), kActiveKey });
    ServerContext *server = &m_server;
    m_redis->post([commands, server](RedisConnection &redis) {
        const QList<RedisReply> replies = redis.pipeline(commands);
        // ZCARD has to stay the last command, since its reply is found by position. If the reply
        // is not a number, the previous count stands.
        if (!replies.isEmpty() && replies.last().type == RedisReply::Integer)
            server->hubActive = int(replies.last().integer);
    });
}

} // namespace lumeno::server

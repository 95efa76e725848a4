#pragma once
// This node's link to the other nodes of a hub of several. It lives on the core thread beside
// the hub and never blocks it: Redis commands go to a thread of their own, messages from the
// other nodes arrive on a subscriber thread and are posted to the hub, and the leases in the
// store are kept by a store thread of their own.
//
// Channels: every node listens on the hub's channel (chat lines, presence, moderation,
// sign-in outcomes, greetings) and on its own (the traffic of pipelines carried between a
// match's node and the node that holds the player's socket). A node's own channel keeps the
// subscriptions fixed however many matches come and go.
//
// Liveness: each node renews its lease in the store (the one truth that survives Redis); a
// node whose lease lapses is dead to the others: the pipelines it carried are dropped, and one
// live node settles its unfinished matches, exactly once per lapse.

#include "cluster/ClusterMessage.h"
#include "hub/PipeInfo.h"
#include "store/Store.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace lumeno::server {

struct ServerContext;
class Hub;
class RedisWorker;
class RedisSubscriber;
class StoreWriter;

class ClusterLink : public QObject
{
    Q_OBJECT
public:
    explicit ClusterLink(ServerContext &server, QObject *parent = nullptr);
    ~ClusterLink() override;

    // Reaches Redis and the store's lease table and begins to take part; false with a reason
    // when either cannot be reached. `hub` lives on this thread.
    bool start(Hub *hub, QString *error);
    void stop();

    const QString &node() const { return m_node; }
    qint64 started() const { return m_started; }
    // The nodes whose lease holds, this one included.
    bool alive(const QString &node) const { return node == m_node || m_alive.contains(node); }

    // Matchmaking: the node that gathers `gameKey` now, this one if none does; `done` runs on
    // the hub's thread. A Redis that cannot answer makes this node the host.
    void pickHost(const QString &gameKey, int botWaitMs, std::function<void(const QString &host)> done);
    // This node no longer gathers `gameKey`.
    void gatherClosed(const QString &gameKey);

    // Pipelines carried to the node that hosts their match (on the socket's node).
    void attach(const QString &host, const PipeInfo &info);
    void fromPipe(const QString &host, quint64 pipe, const QByteArray &body);
    void detach(const QString &host, quint64 pipe);
    // And back (on the match's node): whole frames for pipelines of `node`.
    void toPipes(const QString &node, const QList<quint64> &pipes, const QByteArray &frame);
    void keepAlive(const QString &node, quint64 pipe, const QByteArray &frame);
    void close(const QString &node, quint64 pipe);

    // To every other node.
    void chat(const ChatRow &row, const QByteArray &frame);
    void presence(int userId, const QString &activity, const QString &gameKey, bool joined);
    void moderation(int action, int userId, const QString &text, qint64 until);
    // Thread-safe: a password sign-in's outcome, for the others' throttles.
    void signInOutcome(const QString &tag, const QByteArray &address, bool signedIn);

    // For the benchmarks and tests.
    qint64 publishedMessages() const;

private:
    void received(const QByteArray &channel, const QByteArray &payload);
    void handle(const ClusterMessage &m);
    void deliverDirectly(const QList<quint64> &pipes, const QByteArray &frame);
    // One message about some pipelines (and perhaps a body) to one node's channel.
    void sendAboutPipes(const QString &node, ClusterMessage::Kind kind, const QList<quint64> &pipes,
        const QByteArray &body = {});
    void publish(const QByteArray &channel, ClusterMessage m);
    QByteArray channelOf(const QString &node) const;
    ClusterMessage presenceSnapshot(ClusterMessage::Kind kind) const;
    void applySnapshot(const ClusterMessage &m);
    void renewLease();
    void leasesRead(const QList<NodeLease> &leases);
    void countActive();
    void sayHello();

    ServerContext &m_server;
    Hub *m_hub = nullptr;
    QString m_node;
    qint64 m_started = 0;
    QByteArray m_hubChannel;
    QByteArray m_ownChannel;
    std::unique_ptr<RedisWorker> m_redis;
    std::unique_ptr<RedisSubscriber> m_subscriber;
    std::unique_ptr<StoreWriter> m_leases;
    QTimer m_leaseTimer;
    QTimer m_activeTimer;
    QSet<QString> m_alive; // other nodes whose lease holds
    QHash<QString, qint64> m_instances; // node -> the start time it last announced
    bool m_leaseRenewing = false;
    int m_activeRounds = 0;
    std::atomic<bool> m_stopping { false };
};

} // namespace lumeno::server

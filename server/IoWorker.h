#pragma once
// One I/O thread of the server, on its own epoll loop: it accepts on the game and HTTP ports
// itself (every thread listens on the same ports, and the kernel spreads the connections),
// answers requests with its own store connection, keeps the pipelines it admitted, forwards
// their traffic to the hub, sends what the hub hands it in batches, and keeps the pipelines
// alive and the idle or trickling connections closed.

#include "ServerContext.h"
#include "hub/PipeInfo.h"
#include "loop/TaskQueue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <memory>
#include <unordered_set>
#include <vector>

namespace lumeno::server {

class Store;
class Router;
class Connection;
class FrameConnection;
class EpollDispatcher;

class IoWorker : public QObject
{
    Q_OBJECT
public:
    // On the worker's own thread, whose dispatcher is an EpollDispatcher. `gameFd` and
    // `httpFd` are this thread's listening sockets.
    IoWorker(ServerContext &server, int index, int gameFd, int httpFd);
    ~IoWorker() override;

    bool ready() const { return m_ready; }

    // Thread-safe: runs `task` on this worker's thread.
    void post(std::function<void()> task) { m_tasks.post(std::move(task)); }

    // On this worker's thread (the hub posts them). Frames are whole frames, encoded once for
    // every pipeline they go to.
    void sendTo(quint64 pipe, const QByteArray &frame);
    void sendToMany(const QVector<quint64> &pipes, const QByteArray &frame);
    // The same, each frame followed by its trace frame (PushTrace.h), made from `traceHead`.
    void sendTracedToMany(
        const QVector<quint64> &pipes, const QByteArray &frame, const QByteArray &traceHead);
    void setKeepAlive(quint64 pipe, const QByteArray &frame);
    void closePipe(quint64 pipe);
    // A pipeline carried to its match's node `host` (FrameConnection::carryTo).
    void carryTo(quint64 pipe, const QString &host);
    void carryReady(quint64 pipe);
    // Sends the greeting frames, then counts the pipeline as a member of the chat room.
    void joinRoom(quint64 pipe, const QList<QByteArray> &frames);
    void roomBroadcast(const QByteArray &frame);

    int connections() const { return m_count.load(std::memory_order_relaxed); }
    int roomMembers() const { return int(m_room.size()); }

    // For the connections of this worker.
    ServerContext &server() { return m_server; }
    Store &store() { return *m_store; }
    Router &router() { return *m_router; }
    EpollDispatcher *dispatcher() const { return m_dispatcher; }
    qint64 now() const { return m_clock.elapsed(); }
    static constexpr qsizetype kScratchSize = 64 * 1024;
    char *scratch() { return m_scratch.get(); }
    const QByteArray &plainKeepAlive() const { return m_plainKeepAlive; }
    void registerPipe(quint64 id, FrameConnection *conn);
    void forgetPipe(FrameConnection *conn);
    // A closed connection: deleted once the current event is done with it.
    void retire(Connection *conn);
    void accept(int listenFd, bool http);
    // Input buffer bytes a connection of this thread gave back; once enough has gone, the
    // allocator is asked to return its free memory to the system.
    void released(qint64 bytes) { m_released += bytes; }
    // True during a pass over the tasks handed to this thread: connections queue what they
    // write and name themselves here, and each sends its queue in one call after the pass.
    bool holdingWrites() const { return m_holdingWrites; }
    void holdWritesOf(Connection *conn) { m_held.push_back(conn); }

private:
    void sweep();
    void reap();
    void leaveRoom(FrameConnection *conn);

    class Acceptor;
    ServerContext &m_server;
    EpollDispatcher *m_dispatcher = nullptr;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<Acceptor> m_gameAcceptor;
    std::unique_ptr<Acceptor> m_httpAcceptor;
    bool m_ready = false;
    TaskQueue m_tasks;
    QHash<quint64, FrameConnection *> m_pipes;
    std::unordered_set<Connection *> m_all;
    std::vector<FrameConnection *> m_room;
    std::vector<Connection *> m_graveyard;
    bool m_holdingWrites = false;
    std::vector<Connection *> m_held; // written to during the pass (deleted only after it)
    bool m_reapPosted = false;
    QTimer m_sweep;
    QElapsedTimer m_clock;
    std::unique_ptr<char[]> m_scratch;
    int m_spareFd = -1; // held for refusing a connection when the process is out of descriptors
    QByteArray m_plainKeepAlive;
    std::atomic<int> m_count { 0 };
    qint64 m_released = 0;
};

} // namespace lumeno::server

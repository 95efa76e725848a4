#pragma once
// One I/O thread of the server: owns its sockets (request connections, pipelines and HTTP
// connections), answers requests with its own store connection, forwards pipeline traffic to
// the hub, and keeps the pipelines alive and the idle or trickling connections closed.

#include "ServerContext.h"
#include "hub/PipeInfo.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <memory>

namespace lumeno::server {

class Store;
class Router;
class FrameConnection;
class HttpConnection;

class IoWorker : public QObject
{
    Q_OBJECT
public:
    IoWorker(ServerContext &server, int index);
    ~IoWorker() override;

    bool ready() const { return m_ready; }

    // Thread-safe entry points (each posts to the worker's thread).
    void adopt(qintptr descriptor, bool http);
    // Takes over an accepted pipeline (its handshake done) from a request thread.
    void adoptPipe(qintptr descriptor, const QByteArray &pending, const PipeInfo &info);
    void postSend(quint64 pipe, const QByteArray &body);
    void postKeepAlive(quint64 pipe, const QByteArray &body);
    void postClose(quint64 pipe);

    int connections() const { return m_count.load(); }

    // For the connections of this worker.
    ServerContext &server() { return m_server; }
    Store &store() { return *m_store; }
    Router &router() { return *m_router; }
    qint64 now() const { return m_clock.elapsed(); }
    void registerPipe(quint64 id, FrameConnection *conn);
    void forget(FrameConnection *conn, quint64 pipe);
    void forget(HttpConnection *conn);

private:
    void sweep();

    ServerContext &m_server;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<Router> m_router;
    bool m_ready = false;
    QHash<quint64, FrameConnection *> m_pipes;
    QSet<FrameConnection *> m_frames;
    QSet<HttpConnection *> m_http;
    QTimer m_sweep;
    QElapsedTimer m_clock;
    std::atomic<int> m_count { 0 };
};

} // namespace lumeno::server

#include "IoWorker.h"

#include "DatabaseUrl.h"
#include "FrameConnection.h"
#include "HttpConnection.h"
#include "Logging.h"
#include "PushTrace.h"
#include "handlers/Router.h"
#include "loop/EpollDispatcher.h"
#include "protocol/Frame.h"
#include "store/Store.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumeno::server {

namespace {
constexpr int kAcceptsPerPass = 256; // then the established connections get their turn
// Freed input buffers worth a trim of the allocator's heaps.
constexpr qint64 kTrimAfterBytes = 16LL << 20;
} // namespace

class IoWorker::Acceptor : public IoWatcher
{
public:
    Acceptor(IoWorker &worker, int fd, bool http)
        : m_worker(worker)
        , m_fd(fd)
        , m_http(http)
    {
        worker.dispatcher()->watch(fd, EPOLLIN, this);
    }
    ~Acceptor() override { m_worker.dispatcher()->unwatch(m_fd); }
    void ioReady(std::uint32_t) override { m_worker.accept(m_fd, m_http); }

private:
    IoWorker &m_worker;
    int m_fd;
    bool m_http;
};

IoWorker::IoWorker(ServerContext &server, int index, int gameFd, int httpFd)
    : m_server(server)
    , m_dispatcher(EpollDispatcher::current())
    , m_tasks(this)
    , m_scratch(new char[kScratchSize])
    , m_spareFd(::open("/dev/null", O_RDONLY | O_CLOEXEC))
{
    m_clock.start();
    // A connection closed during a pass is retired, and deleted only by a later event, so
    // every connection on the list is still there when the pass ends.
    m_tasks.setPassHooks([this] { m_holdingWrites = true; },
        [this] {
            m_holdingWrites = false;
            std::vector<Connection *> held;
            held.swap(m_held);
            for (Connection *c : held)
                c->sendHeld();
        });
    m_plainKeepAlive = frame::encode(QByteArrayLiteral("{\"gameRequest\":102,\"apiVersion\":1}"));
    const int id = server.connectionCounter.fetch_add(1);
    m_store = std::make_unique<Store>(
        server.options.db, QStringLiteral("lumeno-server-%1-io%2").arg(id).arg(index));
    m_ready = m_store->isOpen() && m_dispatcher;
    // A commit on this thread never stops its pipelines for a checkpoint's fsync.
    m_store->leaveCheckpointsToTheWriter();
    if (!m_store->isOpen())
        qCWarning(lcServer) << "store could not be opened:"
                            << scrubDatabaseSecret(m_store->lastError(), server.options.db);
    m_router = std::make_unique<Router>(server, *m_store);
    m_router->setWorker(this);
    if (m_dispatcher) {
        m_gameAcceptor = std::make_unique<Acceptor>(*this, gameFd, false);
        m_httpAcceptor = std::make_unique<Acceptor>(*this, httpFd, true);
    }
    const ServerOptions &o = server.options;
    const int shortest
        = qMin(qMin(o.keepAliveMs, o.requestTimeoutMs), qMin(o.pipelineIdleMs, o.httpTimeoutMs));
    m_sweep.setInterval(qBound(5, shortest / 4, 1000));
    connect(&m_sweep, &QTimer::timeout, this, &IoWorker::sweep);
    m_sweep.start();
}

IoWorker::~IoWorker()
{
    m_sweep.stop();
    m_gameAcceptor.reset();
    m_httpAcceptor.reset();
    m_held.clear();
    // Closing here tells nobody: the hub is going away with the server.
    for (Connection *c : m_all)
        delete c;
    m_all.clear();
    reap();
    m_router.reset();
    m_store.reset();
    if (m_spareFd >= 0)
        ::close(m_spareFd);
}

void IoWorker::accept(int listenFd, bool http)
{
    const ServerOptions &o = m_server.options;
    for (int i = 0; i < kAcceptsPerPass; ++i) {
        sockaddr_storage peer {};
        socklen_t len = sizeof peer;
        const int fd
            = ::accept4(listenFd, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if ((errno == EMFILE || errno == ENFILE) && m_spareFd >= 0) {
                // Out of descriptors (something other than connections took them): the
                // spare makes room to take the waiting connection and close it at once,
                // instead of leaving it in the backlog with the listener ready forever.
                ::close(m_spareFd);
                const int refused = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (refused >= 0)
                    ::close(refused);
                m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                qCWarning(lcServer) << "out of descriptors: a connection was refused";
                if (refused >= 0)
                    continue;
            }
            return; // EAGAIN: the backlog is empty
        }
        QByteArray address;
        if (peer.ss_family == AF_INET) {
            const auto *a = reinterpret_cast<const sockaddr_in *>(&peer);
            address = QByteArray(reinterpret_cast<const char *>(&a->sin_addr), sizeof a->sin_addr);
        } else if (peer.ss_family == AF_INET6) {
            const auto *a = reinterpret_cast<const sockaddr_in6 *>(&peer);
            address = QByteArray(reinterpret_cast<const char *>(&a->sin6_addr), sizeof a->sin6_addr);
        }
        // A trusted proxy's connection is counted under the player's address its header
        // names, once read; until then in the total only.
        const bool fromProxy = m_server.proxies.trusts(address);
        if (!(fromProxy ? m_server.limits.admitTotal() : m_server.limits.admit(address))) {
            ::close(fd);
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (o.socketSendBufferBytes > 0)
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &o.socketSendBufferBytes, sizeof o.socketSendBufferBytes);
        Connection *c = http ? static_cast<Connection *>(new HttpConnection(*this, fd, address))
                             : static_cast<Connection *>(new FrameConnection(*this, fd, address));
        if (!m_server.proxies.empty())
            c->setProxyStep(fromProxy ? Connection::ProxyStep::Expect : Connection::ProxyStep::Refuse);
        m_all.insert(c);
        m_count.fetch_add(1, std::memory_order_relaxed);
    }
}

void IoWorker::sendTo(quint64 pipe, const QByteArray &frame)
{
    if (FrameConnection *c = m_pipes.value(pipe))
        c->sendFrame(frame);
}

void IoWorker::sendToMany(const QVector<quint64> &pipes, const QByteArray &frame)
{
    for (quint64 pipe : pipes)
        sendTo(pipe, frame);
}

void IoWorker::sendTracedToMany(
    const QVector<quint64> &pipes, const QByteArray &frame, const QByteArray &traceHead)
{
    for (quint64 pipe : pipes) {
        if (FrameConnection *c = m_pipes.value(pipe)) {
            c->sendFrame(frame);
            c->sendFrame(PushTrace::frame(traceHead, PushTrace::nowNs()));
        }
    }
}

void IoWorker::setKeepAlive(quint64 pipe, const QByteArray &frame)
{
    if (FrameConnection *c = m_pipes.value(pipe))
        c->setKeepAlive(frame);
}

void IoWorker::closePipe(quint64 pipe)
{
    if (FrameConnection *c = m_pipes.value(pipe))
        c->closeGracefully();
}

void IoWorker::carryTo(quint64 pipe, const QString &host)
{
    if (FrameConnection *c = m_pipes.value(pipe))
        c->carryTo(host);
}

void IoWorker::carryReady(quint64 pipe)
{
    if (FrameConnection *c = m_pipes.value(pipe))
        c->carryReady();
}

void IoWorker::joinRoom(quint64 pipe, const QList<QByteArray> &frames)
{
    FrameConnection *c = m_pipes.value(pipe);
    if (!c)
        return;
    // The greeting and the history in one write: one trip through the kernel's TCP instead of one each.
    if (frames.size() == 1) {
        c->sendFrame(frames.first());
    } else if (frames.size() > 1) {
        qsizetype size = 0;
        for (const QByteArray &f : frames)
            size += f.size();
        QByteArray all;
        all.reserve(size);
        for (const QByteArray &f : frames)
            all += f;
        c->sendFrame(all);
    }
    if (c->gone() || c->roomSlot >= 0)
        return;
    c->roomSlot = int(m_room.size());
    m_room.push_back(c);
}

void IoWorker::roomBroadcast(const QByteArray &frame)
{
    // A member dropped for a full queue leaves the room while the line goes out, so the walk
    // is by index and a removal is noticed.
    for (size_t i = 0; i < m_room.size();) {
        FrameConnection *c = m_room[i];
        c->sendFrame(frame);
        if (i < m_room.size() && m_room[i] == c)
            ++i;
    }
}

void IoWorker::leaveRoom(FrameConnection *conn)
{
    const int slot = conn->roomSlot;
    if (slot < 0)
        return;
    FrameConnection *last = m_room.back();
    m_room[size_t(slot)] = last;
    last->roomSlot = slot;
    m_room.pop_back();
    conn->roomSlot = -1;
}

void IoWorker::registerPipe(quint64 id, FrameConnection *conn)
{
    m_pipes.insert(id, conn);
    if (m_server.options.clustered())
        m_server.pipeOwners.set(id, this);
    m_server.metrics.pipelineOpened();
}

void IoWorker::forgetPipe(FrameConnection *conn)
{
    leaveRoom(conn);
    if (conn->pipe() != 0 && m_pipes.remove(conn->pipe()) > 0) {
        if (m_server.options.clustered())
            m_server.pipeOwners.clear(conn->pipe());
        m_server.metrics.pipelineClosed();
    }
}

void IoWorker::retire(Connection *conn)
{
    if (m_all.erase(conn) == 0)
        return;
    m_count.fetch_sub(1, std::memory_order_relaxed);
    m_graveyard.push_back(conn);
    if (!m_reapPosted) {
        m_reapPosted = true;
        QMetaObject::invokeMethod(this, &IoWorker::reap, Qt::QueuedConnection);
    }
}

void IoWorker::reap()
{
    m_reapPosted = false;
    std::vector<Connection *> dead;
    dead.swap(m_graveyard);
    for (Connection *c : dead)
        delete c;
}

void IoWorker::sweep()
{
    // Connections closed by their sweep are retired, not erased from the set, until reap().
    const qint64 t = now();
    std::vector<Connection *> all(m_all.begin(), m_all.end());
    for (Connection *c : all)
        c->sweep(t);
    if (m_released >= kTrimAfterBytes) {
        // Large buffers are mapped on their own and go back when freed; what the heaps kept
        // of the frames' copies and decoded requests is returned here.
        m_released = 0;
        ::malloc_trim(0);
    }
}

} // namespace lumeno::server

#include "GameServer.h"

#include "DatabaseUrl.h"
#include "IoWorker.h"
#include "Logging.h"
#include "Lotteries.h"
#include "Secrets.h"
#include "ServerContext.h"
#include "hub/Hub.h"
#include "operator/OperatorServer.h"
#include "protocol/Clock.h"
#include "protocol/EnvelopeDefaults.h"
#include "settings/SettingsFile.h"
#include "store/Store.h"

#include "StorePool.h"
#include "StoreWriter.h"
#include "cluster/ClusterLink.h"
#include "loop/EpollDispatcher.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace lumeno::server {

namespace {

// The listening sockets of one port: one per I/O thread, all bound to the same port with
// SO_REUSEPORT, so each thread accepts for itself and the kernel spreads the connections.
struct PortGroup
{
    std::vector<int> fds;
    quint16 port = 0;
    QString error;

    ~PortGroup() { closeAll(); }
    void closeAll()
    {
        for (int fd : fds)
            ::close(fd);
        fds.clear();
    }
};

bool fillAddress(const QHostAddress &address, quint16 port, sockaddr_storage &out, socklen_t &len)
{
    out = {};
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *a = reinterpret_cast<sockaddr_in *>(&out);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(address.toIPv4Address());
        len = sizeof *a;
        return true;
    }
    auto *a = reinterpret_cast<sockaddr_in6 *>(&out);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(port);
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv6) {
        a->sin6_addr = in6addr_any;
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR raw = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, &raw, sizeof raw);
    } else {
        return false;
    }
    len = sizeof *a;
    return true;
}

int boundSocket(const QHostAddress &address, quint16 port, bool reusePort, quint16 *chosen)
{
    sockaddr_storage sa;
    socklen_t len = 0;
    if (!fillAddress(address, port, sa, len))
        return -1;
    const int fd = ::socket(sa.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1, zero = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (reusePort)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    if (sa.ss_family == AF_INET6 && (address == QHostAddress::Any))
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), len) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (chosen) {
        sockaddr_storage got {};
        socklen_t gotLen = sizeof got;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&got), &gotLen);
        *chosen = ntohs(got.ss_family == AF_INET ? reinterpret_cast<sockaddr_in *>(&got)->sin_port
                                                 : reinterpret_cast<sockaddr_in6 *>(&got)->sin6_port);
    }
    return fd;
}

bool listenGroup(const QHostAddress &address, quint16 port, int count, PortGroup &group)
{
    // A plain bind first: it fails when anything listens on the port already (a sharing group
    // of another server included), and for port 0 it picks a port nobody uses.
    quint16 chosen = 0;
    const int probe = boundSocket(address, port, false, &chosen);
    if (probe < 0) {
        group.error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(probe);
    for (int i = 0; i < count; ++i) {
        const int fd = boundSocket(address, chosen, true, nullptr);
        if (fd < 0 || ::listen(fd, 4096) != 0) {
            group.error = QString::fromLocal8Bit(std::strerror(errno));
            if (fd >= 0)
                ::close(fd);
            group.closeAll();
            return false;
        }
        group.fds.push_back(fd);
    }
    group.port = chosen;
    return true;
}

// The store's threads: SQLite takes one writer at a time, so a few threads keep the I/O threads
// free without queueing many writers on its lock.
constexpr int kStorePoolThreads = 2;

int threadsFor(int configured)
{
    if (configured > 0)
        return qBound(1, configured, 64);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return qBound(1, CPU_COUNT(&set), 64);
    return qBound(1, QThread::idealThreadCount(), 64);
}

class IoThread : public QThread
{
public:
    IoThread(ServerContext &ctx, int index, int gameFd, int httpFd)
        : m_ctx(ctx)
        , m_index(index)
        , m_gameFd(gameFd)
        , m_httpFd(httpFd)
    {
        setEventDispatcher(new EpollDispatcher);
    }
    // Set on the thread itself, read by the core thread while it runs.
    std::atomic<IoWorker *> worker { nullptr };
    QSemaphore started;

protected:
    void run() override
    {
        // Envelopes made on server threads start from zero defaults, whatever process hosts us.
        EnvelopeDefaultsScope zero { EnvelopeDefaults {} };
        IoWorker w(m_ctx, m_index, m_gameFd, m_httpFd);
        worker = &w;
        started.release();
        exec();
        worker = nullptr;
    }

private:
    ServerContext &m_ctx;
    int m_index;
    int m_gameFd;
    int m_httpFd;
};

const char *const kBotNames[] = { "Arash", "Darya", "Kian", "Shirin", "Babak", "Roya", "Omid", "Neda",
    "Parsa", "Sara", "Navid", "Mina", "Reza", "Yasmin", "Kaveh", "Laleh", "Farhad", "Nasrin", "Bardia",
    "Tara", "Sina", "Golnar", "Ramin", "Ava" };

bool ensureBots(Store &store, const ServerContext &ctx, qint64 now)
{
    const int have = int(store.bots().size());
    int index = 0;
    for (int made = have; made < int(std::size(kBotNames)) && index < 200; ++index) {
        const QString tag = QStringLiteral("%1%2")
                                .arg(QLatin1String(kBotNames[index % std::size(kBotNames)]))
                                .arg(index < int(std::size(kBotNames)) ? QString() : QString::number(index));
        if (store.tagTaken(tag))
            continue;
        const AvatarAsset *pic = ctx.avatarsOf(*ctx.settings()).forAccount(index);
        const int id = store.createAccount(tag, QString(), false, true, 0, 0, pic ? pic->png : QByteArray(),
            pic ? pic->md5 : QByteArray(), now);
        if (id == 0)
            return false;
        ++made;
    }
    return true;
}

} // namespace

class CoreThread : public QThread
{
public:
    explicit CoreThread(const ServerOptions &options)
        : m_base(options)
        , m_options(options)
    {
        setEventDispatcher(new EpollDispatcher);
    }

    QSemaphore started;
    bool ok = false;
    QString error;
    QHostAddress address;
    quint16 port = 0;
    quint16 httpPort = 0;
    quint16 operatorPort = 0;
    std::atomic<ServerContext *> context { nullptr };

    int connections() const
    {
        int n = 0;
        for (IoThread *t : m_threads)
            if (IoWorker *w = t->worker.load())
                n += w->connections();
        return n;
    }

protected:
    void run() override
    {
        EnvelopeDefaultsScope zero { EnvelopeDefaults {} };
        const SettingsRead read = SettingsFile::compose(m_base);
        if (!read.options) {
            fail(QStringLiteral("the settings file was refused:\n  ")
                + read.problemTexts().join(QStringLiteral("\n  ")));
            return;
        }
        m_options = *read.options;
        ServerOptions running = m_options;
        // Resolved once, so the connection cap can leave room for every thread's descriptors.
        running.ioThreads = threadsFor(running.ioThreads);
        ServerContext ctx(m_base, m_options, running);
        if (!Secrets::init()) {
            fail(QStringLiteral("libsodium could not be initialised"));
            return;
        }
        const int id = ctx.connectionCounter.fetch_add(1);
        {
            Store store(
                ctx.options.db, QStringLiteral("lumeno-server-%1-core-%2").arg(id).arg(quintptr(this)));
            const qint64 now = Clock::instance().epochMs();
            if (!store.isOpen()) {
                fail(QStringLiteral("cannot open the database: %1").arg(store.lastError()));
                return;
            }
            if (store.migrate() != Store::kSchemaVersion || !ensureBots(store, ctx, now)
                || Lotteries::ensureRunning(store, *ctx.settings(), now) == 0) {
                fail(QStringLiteral("cannot prepare the database: %1").arg(store.lastError()));
                return;
            }
            // The matches this node's previous run left unfinished give their fees back before
            // anyone can join a new one.
            const int refunded = store.refundUnsettledFees(ctx.options.nodeId);
            if (refunded < 0) {
                fail(
                    QStringLiteral("cannot settle the entry fees left unsettled: %1").arg(store.lastError()));
                return;
            }
            if (refunded > 0)
                qCInfo(lcServer) << "gave back" << refunded
                                 << "entry fees of matches the last run left unfinished";
            for (const ServerOptions::KeptData &kept : ctx.options.keptData) {
                if (kept.load)
                    kept.load(store);
            }
            {
                ServerOptions withRights = *ctx.settings();
                for (const QString &line : SettingsFile::bindRights(withRights, store))
                    qCInfo(lcServer) << qPrintable(line);
                ctx.replaceSettings(std::move(withRights));
            }
            StoreWriter writer(
                ctx.options.db, QStringLiteral("lumeno-server-%1-writer-%2").arg(id).arg(quintptr(this)));
            writer.setJobTimer([metrics = &ctx.metrics](qint64 micros) { metrics->storeWrite(micros); });
            if (!writer.open()) {
                fail(QStringLiteral("cannot open the database for the writer"));
                return;
            }
            StorePool pool(ctx.options.db,
                QStringLiteral("lumeno-server-%1-pool-%2").arg(id).arg(quintptr(this)), kStorePoolThreads);
            if (!pool.open()) {
                writer.stop();
                fail(QStringLiteral("cannot open the database for the store's threads"));
                return;
            }
            ctx.storePool = &pool;
            {
                Hub hub(ctx, store, writer);
                ctx.hub = &hub;
                ctx.writer = &writer;
                // A node of a hub of several joins the others before it takes connections.
                std::unique_ptr<ClusterLink> cluster;
                if (ctx.options.clustered()) {
                    cluster = std::make_unique<ClusterLink>(ctx);
                    QString why;
                    if (!cluster->start(&hub, &why)) {
                        cluster.reset();
                        writer.stop();
                        ctx.hub = nullptr;
                        ctx.writer = nullptr;
                        fail(why);
                        return;
                    }
                    ctx.cluster = cluster.get();
                }
                serve(ctx);
                if (cluster)
                    cluster->stop();
                ctx.cluster = nullptr;
                // What the hub queued for the database is written before the hub goes, with
                // what the games keep.
                hub.saveKeptData();
                writer.stop();
                ctx.hub = nullptr;
                ctx.writer = nullptr;
                ctx.storePool = nullptr;
            }
        }
    }

private:
    void fail(const QString &why)
    {
        // A driver's message may quote the connection string.
        error = scrubDatabaseSecret(why, m_options.db);
        ok = false;
        started.release();
    }

    void serve(ServerContext &ctx)
    {
        const int n = threadsFor(ctx.options.ioThreads);
        PortGroup game, http;
        OperatorServer operatorListener(ctx);
        if (!listenGroup(ctx.options.listen, ctx.options.port, n, game)) {
            error = QStringLiteral("cannot listen on port %1: %2").arg(ctx.options.port).arg(game.error);
        } else if (!listenGroup(ctx.options.listen, ctx.options.httpPort, n, http)) {
            error = QStringLiteral("cannot listen on HTTP port %1: %2")
                        .arg(ctx.options.httpPort)
                        .arg(http.error);
        } else {
            for (int i = 0; i < n; ++i) {
                auto *t = new IoThread(ctx, i, game.fds[size_t(i)], http.fds[size_t(i)]);
                t->start();
                t->started.acquire();
                m_threads.push_back(t);
                ctx.workers.push_back(t->worker.load());
            }
            bool storesOk = true;
            for (IoWorker *w : ctx.workers)
                storesOk = storesOk && w->ready();
            QString why;
            if (!storesOk) {
                error = QStringLiteral("cannot open the database on the I/O threads");
            } else if (ctx.options.operatorPort >= 0
                && !operatorListener.start(
                    ctx.options.operatorListen, quint16(ctx.options.operatorPort), &why)) {
                error = why;
            } else {
                ok = true;
                address = ctx.options.listen;
                port = game.port;
                httpPort = http.port;
                operatorPort = operatorListener.port();
            }
        }
        context = &ctx;
        started.release();
        if (ok)
            exec();
        context = nullptr;
        ctx.pipeOwners.shut(); // no frame from another node is handed to an ending I/O thread
        operatorListener.stop();
        // A hashing job or a store job in progress hands its result to an I/O thread: they end first.
        ctx.hashing.stop();
        if (ctx.storePool)
            ctx.storePool->stop();
        for (IoThread *t : m_threads) {
            t->quit();
            t->wait();
        }
        ctx.workers.clear();
        qDeleteAll(m_threads);
        m_threads.clear();
        game.closeAll();
        http.closeAll();
    }

    const ServerOptions m_base;
    ServerOptions m_options;
    std::vector<IoThread *> m_threads;
};

GameServer::GameServer() = default;

GameServer::~GameServer()
{
    stop();
}

bool GameServer::start(const ServerOptions &options)
{
    begin(options);
    return finishStart();
}

void GameServer::begin(const ServerOptions &options)
{
    stop();
    m_core = std::make_unique<CoreThread>(options);
    m_core->start();
    m_starting = true;
}

bool GameServer::finishStart()
{
    if (!m_starting)
        return m_core != nullptr;
    m_starting = false;
    m_core->started.acquire();
    if (!m_core->ok) {
        m_error = m_core->error;
        m_core->wait();
        m_core.reset();
        return false;
    }
    m_error.clear();
    qCInfo(lcServer) << "listening on" << m_core->address.toString() << "port" << m_core->port
                     << "and HTTP port" << m_core->httpPort;
    return true;
}

void GameServer::stop()
{
    if (!m_core)
        return;
    if (m_starting) {
        m_starting = false;
        m_core->started.acquire(); // its loop is not running yet, or never will
    }
    // A quit that lands before the core thread's loop starts is lost, so it is repeated.
    do
        m_core->quit();
    while (!m_core->wait(20));
    m_core.reset();
}

bool GameServer::running() const
{
    return m_core != nullptr;
}

QHostAddress GameServer::address() const
{
    return m_core ? m_core->address : QHostAddress();
}

quint16 GameServer::port() const
{
    return m_core ? m_core->port : 0;
}

quint16 GameServer::httpPort() const
{
    return m_core ? m_core->httpPort : 0;
}

quint16 GameServer::operatorPort() const
{
    return m_core ? m_core->operatorPort : 0;
}

QString GameServer::errorString() const
{
    return m_error;
}

int GameServer::connectionCount() const
{
    return m_core ? m_core->connections() : 0;
}

std::shared_ptr<const ServerOptions> GameServer::settings() const
{
    const ServerContext *ctx = m_core ? m_core->context.load() : nullptr;
    return ctx ? ctx->settings() : nullptr;
}

ReloadOutcome GameServer::reloadSettings()
{
    ServerContext *ctx = m_core ? m_core->context.load() : nullptr;
    if (!ctx) {
        ReloadOutcome out;
        out.problems.append(QStringLiteral("the server is not running"));
        return out;
    }
    static std::atomic<int> reloads { 0 };
    Store store(ctx->options.db, QStringLiteral("lumeno-server-reload-%1").arg(reloads.fetch_add(1)));
    if (!store.isOpen()) {
        ReloadOutcome out;
        out.problems.append(QStringLiteral("cannot open the database to bind the rights"));
        return out;
    }
    const ReloadOutcome out = ctx->reloadSettings(store);
    qCInfo(lcServer) << qPrintable(out.summary());
    for (const QString &line : out.rights)
        qCInfo(lcServer) << qPrintable(line);
    return out;
}

qint64 GameServer::pendingInputBytes() const
{
    const ServerContext *ctx = m_core ? m_core->context.load() : nullptr;
    return ctx ? ctx->pendingInputBytes.load(std::memory_order_relaxed) : 0;
}

} // namespace lumeno::server

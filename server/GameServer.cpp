#include "GameServer.h"

#include "IoWorker.h"
#include "Logging.h"
#include "Lotteries.h"
#include "Secrets.h"
#include "ServerContext.h"
#include "hub/Hub.h"
#include "protocol/Clock.h"
#include "protocol/EnvelopeDefaults.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>

#include <atomic>
#include <vector>

namespace lumeno::server {

namespace {

// Hands each accepted socket to the next I/O thread.
class Listener : public QTcpServer
{
public:
    Listener(std::vector<IoWorker *> &workers, bool http)
        : m_workers(workers)
        , m_http(http)
    {
        // Many clients may connect at once (a benchmark, a crowd after a restart).
        setListenBacklogSize(4096);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        m_workers[m_next++ % m_workers.size()]->adopt(descriptor, m_http);
    }

private:
    std::vector<IoWorker *> &m_workers;
    bool m_http;
    size_t m_next = 0;
};

class IoThread : public QThread
{
public:
    IoThread(ServerContext &ctx, int index)
        : m_ctx(ctx)
        , m_index(index)
    {
    }
    IoWorker *worker = nullptr;
    QSemaphore started;

protected:
    void run() override
    {
        // Envelopes made on server threads start from zero defaults, whatever process hosts us.
        EnvelopeDefaultsScope zero { EnvelopeDefaults {} };
        IoWorker w(m_ctx, m_index);
        worker = &w;
        started.release();
        exec();
        worker = nullptr;
    }

private:
    ServerContext &m_ctx;
    int m_index;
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
        const AvatarAsset *pic = ctx.avatars.forAccount(index);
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
        : m_options(options)
    {
    }

    QSemaphore started;
    bool ok = false;
    QString error;
    QHostAddress address;
    quint16 port = 0;
    quint16 httpPort = 0;
    std::atomic<ServerContext *> context { nullptr };

    int connections() const
    {
        int n = 0;
        for (IoThread *t : m_threads)
            if (t->worker)
                n += t->worker->connections();
        return n;
    }

protected:
    void run() override
    {
        EnvelopeDefaultsScope zero { EnvelopeDefaults {} };
        ServerContext ctx(m_options);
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
                || Lotteries::ensureRunning(store, ctx.options, now) == 0) {
                fail(QStringLiteral("cannot prepare the database: %1").arg(store.lastError()));
                return;
            }
            Hub hub(ctx, store);
            ctx.hub = &hub;
            serve(ctx);
            ctx.hub = nullptr;
        }
    }

private:
    void fail(const QString &why)
    {
        error = why;
        ok = false;
        started.release();
    }

    void serve(ServerContext &ctx)
    {
        const int n = qBound(1, ctx.options.ioThreads, 64);
        std::vector<IoWorker *> workers;
        for (int i = 0; i < n; ++i) {
            auto *t = new IoThread(ctx, i);
            t->start();
            t->started.acquire();
            m_threads.push_back(t);
            workers.push_back(t->worker);
        }
        for (int i = 0; i < qBound(0, ctx.options.pipeThreads, 64); ++i) {
            auto *t = new IoThread(ctx, n + i);
            t->start();
            t->started.acquire();
            m_threads.push_back(t);
            ctx.pipeWorkers.push_back(t->worker);
        }
        bool storesOk = true;
        for (IoWorker *w : workers)
            storesOk = storesOk && w->ready();
        Listener game(workers, false);
        Listener http(workers, true);
        if (!storesOk) {
            error = QStringLiteral("cannot open the database on the I/O threads");
        } else if (!game.listen(ctx.options.listen, ctx.options.port)) {
            error = QStringLiteral("cannot listen on port %1: %2")
                        .arg(ctx.options.port)
                        .arg(game.errorString());
        } else if (!http.listen(ctx.options.listen, ctx.options.httpPort)) {
            error = QStringLiteral("cannot listen on HTTP port %1: %2")
                        .arg(ctx.options.httpPort)
                        .arg(http.errorString());
        } else {
            ok = true;
            address = game.serverAddress();
            port = game.serverPort();
            httpPort = http.serverPort();
        }
        context = &ctx;
        started.release();
        if (ok)
            exec();
        game.close();
        http.close();
        context = nullptr;
        for (IoThread *t : m_threads) {
            t->quit();
            t->wait();
        }
        // Calls the workers queued to the hub before they stopped are dropped with it.
        QCoreApplication::removePostedEvents(ctx.hub);
        qDeleteAll(m_threads);
        m_threads.clear();
    }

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
    stop();
    m_core = std::make_unique<CoreThread>(options);
    m_core->start();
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

QString GameServer::errorString() const
{
    return m_error;
}

int GameServer::connectionCount() const
{
    return m_core ? m_core->connections() : 0;
}

} // namespace lumeno::server

#pragma once
// The game server's hub in-process, for the targets that feed it players' messages: the shared
// context with the built-in games, an SQLite store in a temporary folder, the hub's writer
// thread and a pool of accounts. Pipelines belong to a dormant I/O worker (no event loop of its
// own, no sockets), so what the hub sends them goes nowhere, and what the hub decided is read
// back from the store. Time is a manual clock that only the target moves.

#include "FuzzCheck.h"

#include "BuiltInGames.h"
#include "IoWorker.h"
#include "Lotteries.h"
#include "ServerContext.h"
#include "StoreWriter.h"
#include "hub/Hub.h"
#include "protocol/Clock.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace lumeno::fuzz {

using namespace lumeno::server;

class HubWorld
{
public:
    static constexpr int kAccounts = 6;

    // `tune` adjusts the options before the server's context is made from them.
    template <typename Tune>
    explicit HubWorld(Tune tune)
        : m_context(options(tune))
        , m_store(m_context.options.db, QStringLiteral("fuzz-core"))
        , m_writer(m_context.options.db, QStringLiteral("fuzz-writer"))
    {
        const qint64 now = clock().epochMs();
        FUZZ_CHECK(m_store.isOpen() && m_store.migrate() == Store::kSchemaVersion, "the store opens");
        FUZZ_CHECK(Lotteries::ensureRunning(m_store, *m_context.settings(), now) != 0, "a lottery runs");
        for (int i = 0; i < kAccounts; ++i) {
            const int id = m_store.createAccount(QStringLiteral("fuzz%1").arg(i), QString(), true, false,
                1000, m_context.options.cupCap, {}, {}, now);
            FUZZ_CHECK(id > 0, "an account is made");
            m_accounts.push_back(id);
        }
        FUZZ_CHECK(m_writer.open(), "the writer opens");
        m_worker = std::make_unique<IoWorker>(m_context, 0, -1, -1);
        m_context.workers.push_back(m_worker.get());
        m_hub = std::make_unique<Hub>(m_context, m_store, m_writer);
        m_context.hub = m_hub.get();
        m_context.writer = &m_writer;
    }

    ~HubWorld()
    {
        settle();
        m_writer.stop();
        m_context.hub = nullptr;
        m_context.writer = nullptr;
        m_hub.reset();
        m_context.workers.clear();
        m_worker.reset();
    }

    static ManualClock &clock()
    {
        static ManualClock c;
        Clock::setInstance(&c);
        return c;
    }

    // Runs everything the hub handed to its writer and what the writer's answers start, until
    // nothing more is queued.
    void settle()
    {
        for (int round = 0; round < 16; ++round) {
            bool done = false;
            m_writer.post([this, &done](Store &) { m_hub->post([&done] { done = true; }); });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            if (m_writer.backlog() == 0)
                return;
        }
    }

    // A pipeline of account `index` (0 <= index < kAccounts) enters, as the I/O thread hands it
    // over after its handshake.
    PipeInfo pipeline(int index, int prepareCode, const QString &gameKey)
    {
        const auto row = m_store.account(m_accounts[size_t(index)]);
        FUZZ_CHECK(row.has_value(), "the account is there");
        PipeInfo info;
        info.id = m_context.nextPipeId.fetch_add(1);
        info.worker = m_worker.get();
        info.userId = row->id;
        info.gamerTag = row->gamerTag;
        info.score = row->score;
        info.prepareCode = prepareCode;
        info.language = index % 2 ? QStringLiteral("FA") : QStringLiteral("EN");
        info.gameKey = gameKey;
        return info;
    }

    ServerContext &context() { return m_context; }
    Store &store() { return m_store; }
    Hub &hub() { return *m_hub; }
    int account(int index) const { return m_accounts[size_t(index)]; }

private:
    template <typename Tune>
    static ServerOptions options(Tune tune)
    {
        // In memory where the system has a memory file system: the store's commits wait on no disk.
        static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                ? QStringLiteral("/dev/shm/lumeno-fuzz-XXXXXX")
                : QDir::tempPath() + QStringLiteral("/lumeno-fuzz-XXXXXX"));
        static int generation = 0;
        ServerOptions o;
        o.db = dir.filePath(QStringLiteral("fuzz-%1.sqlite").arg(++generation));
        o.fastPasswordHashing = true;
        registerBuiltInGames(o);
        tune(o);
        return o;
    }

    ServerContext m_context;
    Store m_store;
    StoreWriter m_writer;
    std::unique_ptr<IoWorker> m_worker;
    std::unique_ptr<Hub> m_hub;
    std::vector<int> m_accounts;
};

inline void quietStart(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    HubWorld::clock();
}

} // namespace lumeno::fuzz

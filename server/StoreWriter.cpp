/*
 * Runs posted jobs one after another on a single thread that owns the store. post() adds to a
 * queue, run() takes the whole queue at once and works through it, and stop() asks the thread to
 * finish and waits for it. The mutex guards the queue and the flags, not the running jobs.
 */
#include "StoreWriter.h"

#include "Logging.h"
#include "protocol/EnvelopeDefaults.h"
#include "store/Store.h"

#include <QElapsedTimer>

namespace lumeno::server {

StoreWriter::StoreWriter(const QString &database, const QString &connectionName)
    : m_database(database)
    , m_name(connectionName)
{
}

StoreWriter::~StoreWriter()
{
    stop();
}

bool StoreWriter::open()
{
    start();
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_openDone; });
    return m_opened;
}

void StoreWriter::post(std::function<void(Store &)> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void StoreWriter::stop()
{
    if (!isRunning())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    wait();
}

int StoreWriter::backlog() const
{
    // A batch that run() has already taken is no longer counted here.
    std::lock_guard lock(m_mutex);
    return int(m_jobs.size());
}

void StoreWriter::run()
{
    EnvelopeDefaultsScope zero { EnvelopeDefaults {} };
    Store store(m_database, m_name);
    {
        std::lock_guard lock(m_mutex);
        m_opened = store.isOpen();
        m_openDone = true;
    }
    m_wake.notify_all();
    if (!store.isOpen()) {
        qCWarning(lcServer) << "writer store could not be opened:" << store.lastError();
        return;
    }
    std::deque<std::function<void(Store &)>> batch;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and everything is done
            // The batch is empty here, so the swap empties the queue in one step, and jobs posted
            // meanwhile form the next batch.
            batch.swap(m_jobs);
        }
        for (auto &job : batch) {
            QElapsedTimer took;
            took.start();
            job(store);
            // Within the measured time, so the timer is told the cost of this call too.
            store.finishAll();
            if (m_timer)
                m_timer(took.nsecsElapsed() / 1000);
        }
        batch.clear();
    }
}

} // namespace lumeno::server

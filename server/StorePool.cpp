/*
 * Runs posted jobs on a fixed set of threads that share one queue, each thread with a Store it
 * opens itself. open() starts the threads and waits for their stores, run() is the loop of each,
 * and stop() lets the queue run empty before joining them. One mutex guards the queue, the
 * counters and the stop flag.
 */
#include "StorePool.h"

#include "protocol/EnvelopeDefaults.h"
#include "store/Store.h"

namespace lumeno::server {

StorePool::StorePool(const QString &database, const QString &connectionName, int threads)
    : m_database(database)
    , m_name(connectionName)
    , m_count(qMax(1, threads))
{
}

StorePool::~StorePool()
{
    stop();
}

bool StorePool::open()
{
    for (int i = 0; i < m_count; ++i)
        m_threads.emplace_back([this, i] { run(i); });
    std::unique_lock lock(m_mutex);
    // Failed opens count as done too, so a store that cannot open does not leave this waiting.
    m_opened.wait(lock, [this] { return m_openDone == m_count; });
    return m_openFailed == 0;
}

void StorePool::post(std::function<void(Store &)> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void StorePool::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_threads.empty())
            return;
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
    m_threads.clear();
}

void StorePool::run(int index)
{
    // Envelopes made on server threads start from zero defaults, whatever process hosts us.
    EnvelopeDefaultsScope zero { EnvelopeDefaults {} };
    // With the name "store", thread 2 connects as "store-2".
    Store store(m_database, QStringLiteral("%1-%2").arg(m_name).arg(index));
    // A commit here never runs a checkpoint's fsync: the writer queue does those.
    store.leaveCheckpointsToTheWriter();
    {
        std::lock_guard lock(m_mutex);
        ++m_openDone;
        if (!store.isOpen())
            ++m_openFailed;
    }
    m_opened.notify_all();
    for (;;) {
        std::function<void(Store &)> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and everything queued is done
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Run without the lock, so the other threads can take jobs meanwhile.
        job(store);
    }
}

} // namespace lumeno::server

/*
 * Runs submitted jobs on a fixed set of threads that share one queue under one mutex. The
 * constructor starts the threads, submit() wakes one of them per job, and the destructor stops and
 * joins them.
 */
#include "HashPool.h"

#include <QtGlobal>

namespace lumeno::server {

HashPool::HashPool(int threads, int maxQueued)
    : m_maxQueued(qMax(1, maxQueued))
{
    for (int i = 0; i < qBound(1, threads, 16); ++i)
        m_threads.emplace_back([this] { run(); });
}

HashPool::~HashPool()
{
    stop();
}

bool HashPool::submit(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || int(m_jobs.size()) >= m_maxQueued)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void HashPool::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

void HashPool::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs with the mutex released, so submit() and the other threads aren't held up for the
        // length of a job.
        job();
    }
}

} // namespace lumeno::server

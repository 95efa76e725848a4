/*
 * Carries out publications and jobs on one thread over one Redis connection, in the order they
 * were queued. Callers add an item under the mutex and return without waiting for Redis; run()
 * takes the whole queue at once and works through it unlocked.
 */
#include "redis/RedisWorker.h"

namespace lumeno::server {

RedisWorker::RedisWorker(const QString &host, quint16 port)
    : m_host(host)
    , m_port(port)
{
}

RedisWorker::~RedisWorker()
{
    stop();
}

void RedisWorker::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

// Items already queued are still carried out, so this can take as long as they do. A job must not
// call it, as the thread would join itself.
void RedisWorker::stop()
{
    if (!m_thread.joinable())
        return;
    {
        // Set under the mutex, so the change cannot fall between the worker's check and its sleep
        // and be missed.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void RedisWorker::publish(const QByteArray &channel, const QByteArray &payload)
{
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(Publication { channel, payload });
    }
    m_wake.notify_one();
}

void RedisWorker::post(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(job));
    }
    m_wake.notify_one();
}

qint64 RedisWorker::published() const
{
    std::lock_guard lock(m_mutex);
    return m_published;
}

qint64 RedisWorker::failedPublications() const
{
    std::lock_guard lock(m_mutex);
    return m_failed;
}

void RedisWorker::run()
{
    RedisConnection redis(m_host, m_port);
    std::deque<Item> batch;
    QList<RedisCommand> commands;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_items.empty(); });
            // The wait ended with nothing queued, so the worker is stopping.
            if (m_items.empty())
                return;
            // The batch is empty here, so the swap also leaves an empty queue and holds the lock
            // only briefly.
            batch.swap(m_items);
        }
        auto flushPublications = [&] {
            if (commands.isEmpty())
                return;
            const QList<RedisReply> replies = redis.pipeline(commands);
            qint64 failed = 0;
            for (const RedisReply &r : replies)
                failed += r.ok() ? 0 : 1;
            {
                std::lock_guard lock(m_mutex);
                // There is one reply per command, so the two counts add up to what was sent.
                // Failed publications are not retried.
                m_published += commands.size() - failed;
                m_failed += failed;
            }
            commands.clear();
        };
        for (Item &item : batch) {
            if (auto *p = std::get_if<Publication>(&item)) {
                commands.append(RedisCommand { QByteArrayLiteral("PUBLISH"), p->channel, p->payload });
                // Limits one round trip: 1200 publications in a row go out as 512, 512 and 176.
                if (commands.size() >= 512)
                    flushPublications();
                continue;
            }
            // Publications queued before the job have to reach Redis before it runs.
            flushPublications();
            std::get<Job>(item)(redis);
        }
        flushPublications();
        batch.clear();
    }
}

} // namespace lumeno::server

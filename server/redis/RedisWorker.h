#pragma once
// A thread of its own for the commands a server sends to Redis, so neither the hub's thread nor
// an I/O thread ever waits on the network for them. Work runs in the order it was queued;
// publications queued back to back go out as one pipeline (one round trip), and a job gets the
// connection for anything that needs a reply. A Redis that is down fails the commands of that
// moment (a job sees a failed reply); the next command opens the connection again.

#include "redis/RedisConnection.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

namespace lumeno::server {

class RedisWorker
{
public:
    using Job = std::function<void(RedisConnection &)>;

    RedisWorker(const QString &host, quint16 port);
    ~RedisWorker();
    RedisWorker(const RedisWorker &) = delete;
    RedisWorker &operator=(const RedisWorker &) = delete;

    void start();
    // Runs what is queued, then ends the thread.
    void stop();

    // Thread-safe.
    void publish(const QByteArray &channel, const QByteArray &payload);
    void post(Job job);

    qint64 published() const;
    qint64 failedPublications() const;

private:
    struct Publication
    {
        QByteArray channel;
        QByteArray payload;
    };
    using Item = std::variant<Publication, Job>;
    void run();

    QString m_host;
    quint16 m_port;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_items;
    bool m_stopping = false;
    qint64 m_published = 0;
    qint64 m_failed = 0;
};

} // namespace lumeno::server

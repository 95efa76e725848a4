#pragma once
// The store's threads for the database work of the I/O threads: a few threads, each with its
// own store connection, that run the jobs posted to them in the order they came (several at
// once, one per thread). An I/O thread posts what a connection needs from the database (a
// handshake's credential check, cup recharge and entry fee) and carries on with its other
// connections; the job posts its result back to that I/O thread. So no I/O thread, and none of
// the pipelines it holds, waits on a database lock, a busy SQLite or a checkpoint.

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumeno::server {

class Store;

class StorePool
{
public:
    StorePool(const QString &database, const QString &connectionName, int threads);
    ~StorePool();
    StorePool(const StorePool &) = delete;
    StorePool &operator=(const StorePool &) = delete;

    // Starts the threads and opens their stores; false when a store could not be opened.
    bool open();
    // Thread-safe. `job` runs on one of the pool's threads with that thread's store. Jobs
    // posted after stop() are dropped.
    void post(std::function<void(Store &)> job);
    // Runs what is queued, then ends the threads.
    void stop();

private:
    void run(int index);

    const QString m_database;
    const QString m_name;
    const int m_count;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_opened;
    std::deque<std::function<void(Store &)>> m_jobs;
    std::vector<std::thread> m_threads;
    int m_openDone = 0;
    int m_openFailed = 0;
    bool m_stopping = false;
};

} // namespace lumeno::server

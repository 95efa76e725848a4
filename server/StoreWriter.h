#pragma once
// The hub's writer queue: a thread with its own store connection that runs the hub's database
// work (chat lines, cup refunds, match awards) in the order it was queued, so the hub's thread
// never waits on the database. Work queued before stop() is done before the thread ends.

#include <QString>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace lumeno::server {

class Store;

class StoreWriter : public QThread
{
public:
    StoreWriter(const QString &database, const QString &connectionName);
    ~StoreWriter() override;

    // Starts the thread and opens its store; false when the store could not be opened.
    bool open();
    // Thread-safe. `job` runs on the writer's thread with its store.
    void post(std::function<void(Store &)> job);
    // Runs what is queued, then ends the thread.
    void stop();
    // Jobs queued and not yet done (for the benchmarks and the metrics).
    int backlog() const;
    // Told how long each job took, in microseconds (set before open()).
    void setJobTimer(std::function<void(qint64 micros)> timer) { m_timer = std::move(timer); }

protected:
    void run() override;

private:
    QString m_database;
    QString m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(Store &)>> m_jobs;
    bool m_stopping = false;
    bool m_opened = false;
    bool m_openDone = false;
    std::function<void(qint64)> m_timer;
};

} // namespace lumeno::server

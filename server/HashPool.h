#pragma once
// A few threads of their own for password hashing (Argon2id: tens of milliseconds and 64 MiB
// each), so that no I/O thread ever runs it and the requests it serves never wait behind a
// sign-in. The queue is bounded: when it is full a job is refused at once.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumeno::server {

class HashPool
{
public:
    HashPool(int threads, int maxQueued);
    ~HashPool();
    HashPool(const HashPool &) = delete;
    HashPool &operator=(const HashPool &) = delete;

    // Thread-safe. False when the queue is full or the pool has stopped; the job is not run.
    bool submit(std::function<void()> job);
    // Drops the jobs that wait, lets the running ones finish and ends the threads.
    void stop();

private:
    void run();

    const int m_maxQueued;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

} // namespace lumeno::server

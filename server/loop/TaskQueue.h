#pragma once
// Work handed to a thread from other threads: the tasks gather under a short lock, and the
// owner's event loop runs everything gathered in one pass, so a burst of calls costs one
// wake-up of the owner instead of one event each.

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

namespace lumeno::server {

class TaskQueue
{
public:
    explicit TaskQueue(QObject *owner)
        : m_owner(owner)
    {
    }

    // On the owner's thread, before any task is posted: `before` runs ahead of every pass over
    // the gathered tasks and `after` once they have all run (an I/O thread holds back its
    // writes during a pass and sends each connection's in one go after it).
    void setPassHooks(std::function<void()> before, std::function<void()> after)
    {
        m_before = std::move(before);
        m_after = std::move(after);
    }

    // Thread-safe. The task runs on the owner's thread, after the tasks posted before it.
    void post(std::function<void()> task)
    {
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            first = m_tasks.empty() && !m_scheduled;
            m_tasks.push_back(std::move(task));
            m_scheduled = m_scheduled || first;
        }
        if (first)
            QMetaObject::invokeMethod(
                m_owner, [this] { drain(); }, Qt::QueuedConnection);
    }

    // On the owner's thread: runs what has gathered; what arrives meanwhile runs in the next
    // pass, after the loop has looked at its sockets and timers again.
    void drain()
    {
        {
            std::lock_guard lock(m_mutex);
            m_running.swap(m_tasks);
        }
        if (m_before)
            m_before();
        for (auto &task : m_running)
            task();
        m_running.clear();
        if (m_after)
            m_after();
        bool again = false;
        {
            std::lock_guard lock(m_mutex);
            again = !m_tasks.empty();
            m_scheduled = again;
        }
        if (again)
            QMetaObject::invokeMethod(
                m_owner, [this] { drain(); }, Qt::QueuedConnection);
    }

private:
    QObject *m_owner;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
    std::vector<std::function<void()>> m_running;
    bool m_scheduled = false;
    std::function<void()> m_before;
    std::function<void()> m_after;
};

} // namespace lumeno::server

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
        for (auto &task : m_running)
            task();
        m_running.clear();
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
};

} // namespace lumeno::server

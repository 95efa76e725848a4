#include "protocol/Dispatcher.h"

#include "protocol/Events.h"

#include <deque>
#include <mutex>

namespace lumeno {

namespace {
// Never destroyed: a pipeline reader may still post when the process exits, after the
// destructors of namespace-scope objects have run.
std::mutex &g_mutex = *new std::mutex;
std::deque<std::function<void()>> &g_queue = *new std::deque<std::function<void()>>;
} // namespace

void Dispatcher::Post(std::function<void()> action)
{
    if (!action)
        return;
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(action));
}

void Dispatcher::RunPending()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        batch.swap(g_queue);
    }
    for (auto &action : batch) {
        try {
            action();
        } catch (const std::exception &e) {
            Events::Error(e);
        } catch (...) {
            Events::Error(QStringLiteral("unknown error in a dispatched action"));
        }
    }
}

bool Dispatcher::HasPending()
{
    std::lock_guard lock(g_mutex);
    return !g_queue.empty();
}

} // namespace lumeno

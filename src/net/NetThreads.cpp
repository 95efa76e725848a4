#include "net/NetThreads.h"

#include <QThreadPool>

namespace lumeno::net {

namespace {
// Exchanges block for up to tens of seconds on a dead link; enough threads that a burst of
// them never queues the requests behind it.
constexpr int kMaxBlockingThreads = 64;
} // namespace

QThreadPool &blockingPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(kMaxBlockingThreads);
        return p;
    }();
    return *pool;
}

} // namespace lumeno::net

/*
 * Serves time through one atomic pointer, which starts at the system clock.
 */
#include "protocol/Clock.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace lumeno {

namespace {
const Clock kSystemClock;
std::atomic<const Clock *> g_clock{&kSystemClock};

const QElapsedTimer &processTimer()
{
    // Starts on first use, so monotonic time counts from the first call and not from process
    // start.
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

qint64 Clock::epochMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 Clock::monotonicMs() const
{
    return processTimer().elapsed();
}

const Clock &Clock::instance()
{
    return *g_clock.load(std::memory_order_acquire);
}

void Clock::setInstance(const Clock *clock)
{
    // The release pairs with the acquire in instance(), so a reader sees the installed clock fully
    // built.
    g_clock.store(clock ? clock : &kSystemClock, std::memory_order_release);
}

} // namespace lumeno

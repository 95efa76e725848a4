/*
 * Drives the main thread's frames. The timer calls tick, which measures dt and passes it to step;
 * step advances frame time, runs dispatched actions, notifies subscribers and fires due timers,
 * then records how long that work took. Timers set with after count in this accumulated frame
 * time, not in wall time, so they stand still whenever no frames are stepped.
 */
#include "protocol/FrameClock.h"

#include "protocol/Clock.h"
#include "protocol/Dispatcher.h"
#include "protocol/Events.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>

namespace lumeno {

FrameClock &FrameClock::instance()
{
    static FrameClock clock;
    return clock;
}

FrameClock::FrameClock()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &FrameClock::tick);
}

void FrameClock::start()
{
    m_started = true;
    // Makes the first tick after a start use 1/60 s instead of the time spent stopped.
    m_lastTickMs.reset();
    updateTimer();
}

void FrameClock::stop()
{
    m_started = false;
    updateTimer();
}

void FrameClock::setSuspended(bool suspended)
{
    // A repeated resume must not move m_lastTickMs, or the time since the last tick would be lost.
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    // The pause does not count as frame time: the next dt starts from now.
    if (!suspended && m_lastTickMs)
        m_lastTickMs = Clock::instance().monotonicMs();
    updateTimer();
}

void FrameClock::updateTimer()
{
    if (m_started && !m_suspended)
        m_timer.start();
    else
        m_timer.stop();
}

void FrameClock::tick()
{
    if (m_suspended)
        return;
    const qint64 now = Clock::instance().monotonicMs();
    // A 400 ms stall advances the frame by only 0.25 s.
    const double dt = m_lastTickMs ? std::clamp((now - *m_lastTickMs) / 1000.0, 0.0, 0.25) : 1.0 / 60.0;
    m_lastTickMs = now;
    step(dt);
}

void FrameClock::step(double dt)
{
    QElapsedTimer work;
    work.start();
    m_time += dt;
    ++m_frames;
    Dispatcher::RunPending();
    emit frame(dt);

    std::vector<Pending> due;
    auto it = std::partition(
        m_pending.begin(), m_pending.end(), [this](const Pending &p) { return p.due > m_time + 1e-9; });
    due.assign(std::make_move_iterator(it), std::make_move_iterator(m_pending.end()));
    // Due entries leave m_pending before any of them runs, because an action may call after() and
    // append to it. Such a new timer waits for a later frame, even with a delay of zero.
    m_pending.erase(it, m_pending.end());
    // partition does not keep the order, so timers due at the same time are put back in the order
    // they were set.
    std::sort(due.begin(), due.end(), [](const Pending &a, const Pending &b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto &p : due) {
        // hasContext tells a timer set without a context, which still runs, from one whose context
        // was destroyed.
        if (p.hasContext && !p.context)
            continue;
        try {
            p.action();
        } catch (const std::exception &e) {
            Events::Error(e);
        }
    }

    constexpr std::size_t kKept = 2048;
    const double ms = work.nsecsElapsed() / 1e6;
    if (m_workMs.size() < kKept)
        m_workMs.push_back(ms);
    else
        m_workMs[m_workNext] = ms;
    m_workNext = (m_workNext + 1) % kKept;
}

std::vector<double> FrameClock::recentFrameWorkMs() const
{
    if (m_workMs.size() < 2048)
        return m_workMs;
    // Once the ring is full, m_workNext is the oldest entry, so the copy starts there and wraps
    // round.
    std::vector<double> out(m_workMs.begin() + long(m_workNext), m_workMs.end());
    out.insert(out.end(), m_workMs.begin(), m_workMs.begin() + long(m_workNext));
    return out;
}

void FrameClock::after(double seconds, QObject *context, std::function<void()> action)
{
    m_pending.push_back(Pending {
        m_time + seconds, m_order++, QPointer<QObject>(context), context != nullptr, std::move(action) });
}

} // namespace lumeno

namespace lumeno {

void FrameClock::clearFrameWork()
{
    m_workMs.clear();
    m_workNext = 0;
}

} // namespace lumeno

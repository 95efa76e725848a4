#pragma once
// The one source of wall time (Unix epoch milliseconds) and monotonic time. Tests install a
// ManualClock; nothing else in the program reads the system time. Safe on any thread.

#include <QtGlobal>

#include <atomic>

namespace lumeno {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 epochMs() const;
    virtual qint64 monotonicMs() const;

    static const Clock &instance();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void setInstance(const Clock *clock);
};

class ManualClock : public Clock
{
public:
    qint64 epochMs() const override { return m_epoch.load(); }
    qint64 monotonicMs() const override { return m_mono.load(); }
    void setEpochMs(qint64 ms) { m_epoch.store(ms); }
    void advance(qint64 ms)
    {
        m_epoch.fetch_add(ms);
        m_mono.fetch_add(ms);
    }

private:
    std::atomic<qint64> m_epoch{1'700'000'000'000};
    std::atomic<qint64> m_mono{0};
};

} // namespace lumeno

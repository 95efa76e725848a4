#pragma once
// The per-frame heartbeat of the main thread. On screen it ticks at 60 Hz; tests step it by
// hand with a chosen dt. Each frame first runs the Dispatcher queue, then emits frame(dt) to
// the subscribers in the order they connected, then fires the frame timers that came due.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace lumeno {

class FrameClock : public QObject
{
    Q_OBJECT
public:
    static FrameClock &instance();

    // Starts ticking from a 60 Hz timer (the app); tests never call it.
    void start();
    void stop();
    // Ticking now: started and not suspended.
    bool running() const { return m_timer.isActive(); }

    // While suspended (the window hidden, the application in the background) the timer does not
    // tick. On resuming, dt is measured from the moment of resuming, so frame time, frame timers
    // and everything moved per frame continue where they stopped instead of jumping over the
    // pause. Independent of start() and stop(): a clock stopped while suspended stays stopped.
    void setSuspended(bool suspended);
    bool suspended() const { return m_suspended; }

    // One frame timed by the monotonic clock, as the 60 Hz timer runs it: dt is the monotonic time
    // since the previous tick (1/60 s for the first one), at most 0.25 s. Nothing while suspended.
    void tick();

    // One frame of dt seconds.
    void step(double dt);
    // Frame time elapsed since the process started, in seconds.
    double time() const { return m_time; }
    quint64 frameCount() const { return m_frames; }

    // How long the last frames' work took on the main thread (milliseconds, newest last; at
    // most the last 2048 frames).
    std::vector<double> recentFrameWorkMs() const;
    void clearFrameWork();

    // Runs action on the first frame at or after `seconds` of frame time from now, unless the
    // context object is gone by then.
    void after(double seconds, QObject *context, std::function<void()> action);

signals:
    void frame(double dt);

private:
    FrameClock();
    struct Pending
    {
        double due;
        quint64 order;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> action;
    };

    void updateTimer();

    QTimer m_timer;
    bool m_started = false;
    bool m_suspended = false;
    // Monotonic time of the previous tick (or of resuming); no value before the first tick.
    std::optional<qint64> m_lastTickMs;
    double m_time = 0.0;
    quint64 m_frames = 0;
    quint64 m_order = 0;
    std::vector<Pending> m_pending;
    std::vector<double> m_workMs; // ring buffer
    std::size_t m_workNext = 0;
};

} // namespace lumeno

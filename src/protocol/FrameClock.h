#pragma once
// The per-frame heartbeat of the main thread. On screen it ticks at 60 Hz; tests step it by
// hand with a chosen dt. Each frame first runs the Dispatcher queue, then emits frame(dt) to
// the subscribers in the order they connected, then fires the frame timers that came due.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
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
    bool running() const { return m_timer.isActive(); }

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

    QTimer m_timer;
    qint64 m_lastTickMs = 0;
    double m_time = 0.0;
    quint64 m_frames = 0;
    quint64 m_order = 0;
    std::vector<Pending> m_pending;
    std::vector<double> m_workMs; // ring buffer
    std::size_t m_workNext = 0;
};

} // namespace lumeno

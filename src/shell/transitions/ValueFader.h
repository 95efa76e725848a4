#pragma once
// A value between two ends moved over time on the frame clock. A new fade stops the running one
// and starts from wherever the value is, so a fade begun half-way takes half the time.

#include <QObject>

#include <functional>

namespace lumeno {

class ValueFader : public QObject
{
    Q_OBJECT

public:
    using Changed = std::function<void(double value)>;
    using Action = std::function<void()>;

    explicit ValueFader(Changed changed, QObject *parent = nullptr);

    // Seconds a whole fade from one end to the other takes.
    double Speed = 1.0;

    double value() const { return m_value; }
    // Sets the value at once and reports it (a running fade goes on from there).
    void setValue(double value);
    bool running() const { return m_running; }

    // Fades from `from` to `to`, then runs `done`.
    void Fade(double from, double to, Action done = {});
    void Stop();

private:
    void onFrame(double dt);
    void finish();

    Changed m_changed;
    double m_value = 0.0;
    double m_from = 0.0;
    double m_to = 1.0;
    double m_progress = 1.0;
    bool m_running = false;
    Action m_done;
    QMetaObject::Connection m_frames;
};

} // namespace lumeno

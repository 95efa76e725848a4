/*
 * Moves a number evenly between two ends, one frame-clock tick at a time, and reports each step
 * through m_changed; Stop drops the completion action, while finish runs it.
 */
#include "shell/transitions/ValueFader.h"

#include "protocol/FrameClock.h"

#include <algorithm>

namespace lumeno {

ValueFader::ValueFader(Changed changed, QObject *parent)
    : QObject(parent)
    , m_changed(std::move(changed))
{
}

void ValueFader::setValue(double value)
{
    m_value = value;
    if (m_changed)
        m_changed(m_value);
}

void ValueFader::Fade(double from, double to, Action done)
{
    Stop();
    m_from = from;
    m_to = to;
    m_done = std::move(done);
    // A value of 0.5 in a fade from 0 to 1 starts at progress 0.5; equal ends count as complete,
    // which avoids dividing by zero.
    m_progress = from == to ? 1.0 : std::clamp((m_value - from) / (to - from), 0.0, 1.0);
    m_running = true;
    if (m_progress >= 1.0) {
        finish();
        return;
    }
    m_frames = connect(&FrameClock::instance(), &FrameClock::frame, this, &ValueFader::onFrame);
}

void ValueFader::Stop()
{
    disconnect(m_frames);
    m_running = false;
    m_done = {};
}

void ValueFader::onFrame(double dt)
{
    const double seconds = Speed > 0.0 ? Speed : 1e-9;
    m_progress = std::min(1.0, m_progress + dt / seconds);
    setValue(m_from + (m_to - m_from) * m_progress);
    if (m_progress >= 1.0)
        finish();
}

void ValueFader::finish()
{
    disconnect(m_frames);
    m_running = false;
    // Emptied before the call, so an action that starts another Fade keeps its own m_done.
    const Action done = std::exchange(m_done, {});
    if (done)
        done();
}

} // namespace lumeno

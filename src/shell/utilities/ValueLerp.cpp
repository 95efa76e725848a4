/*
 * Counts an integer to its target on the frame clock: start and the frame signal both call step,
 * which derives the value from elapsed time and passes it to the virtual show.
 */
#include "shell/utilities/ValueLerp.h"

#include "protocol/FrameClock.h"
#include "shell/utilities/Utilities.h"

namespace lumeno {

ValueLerp::ValueLerp(QObject *parent)
    : QObject(parent)
{
}

void ValueLerp::start(int from, int to)
{
    QObject::disconnect(m_frame);
    m_from = from;
    m_to = to;
    m_start = FrameClock::instance().time();
    m_lastShown.reset();
    if (!m_running) {
        m_running = true;
        emit runningChanged();
    }
    m_frame = connect(&FrameClock::instance(), &FrameClock::frame, this, [this] { step(); });
    step();
}

void ValueLerp::stop()
{
    QObject::disconnect(m_frame);
    if (m_running) {
        m_running = false;
        emit runningChanged();
    }
}

void ValueLerp::step()
{
    // An empty m_lastShown equals no int, so the first step shows a value; finished follows one
    // step after the target.
    if (m_lastShown == m_to) {
        stop();
        emit finished();
        return;
    }
    // Half a second elapsed gives t = 0.25.
    const double t = (FrameClock::instance().time() - m_start) * 0.5;
    const int value = int(Utilities::Lerp::SmoothStep(m_from, m_to, t));
    show(value);
    m_lastShown = value;
}

void ValueLerp::show(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

} // namespace lumeno

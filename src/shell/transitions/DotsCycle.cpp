/*
 * Steps through the texts by elapsed time, carrying over what a frame overshoots so that uneven
 * frames do not make the cycle drift.
 */
#include "shell/transitions/DotsCycle.h"

namespace lumeno {

DotsCycle::DotsCycle(QList<Step> steps, double firstWait)
    : m_steps(std::move(steps))
    , m_wait(firstWait)
{
}

bool DotsCycle::advance(double dt)
{
    const QString before = text();
    if (m_wait > 0.0) {
        m_wait -= dt;
        if (m_wait > 1e-9)
            return false;
        // The overshoot counts towards the first step: a wait of 0.05 with dt 0.08 leaves 0.03.
        dt = -m_wait;
        m_wait = 0.0;
    }
    if (m_steps.isEmpty())
        return text() != before;
    m_elapsed += dt;
    // One long frame may pass several steps. The step times must add up to more than zero for this
    // loop to end.
    while (m_elapsed + 1e-9 >= m_steps[m_index].seconds) {
        m_elapsed -= m_steps[m_index].seconds;
        m_index = (m_index + 1) % m_steps.size();
    }
    return text() != before;
}

QString DotsCycle::text() const
{
    if (m_wait > 0.0 || m_steps.isEmpty())
        return QString();
    return m_steps[m_index].text;
}

} // namespace lumeno

#include "IdleIncubator.h"

namespace lumeno {

IdleIncubator::IdleIncubator(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(0); // every pass of the event loop while something incubates
    connect(&m_timer, &QTimer::timeout, this, [this] { incubateFor(kSliceMs); });
}

void IdleIncubator::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !m_timer.isActive())
        m_timer.start();
    else if (count == 0)
        m_timer.stop();
}

} // namespace lumeno

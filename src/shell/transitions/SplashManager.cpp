/*
 * Picks the artwork from the local hour when start() is called; it does not follow the clock
 * afterwards, and the day picture stands until then.
 */
#include "shell/transitions/SplashManager.h"

#include "protocol/Clock.h"

#include <QDateTime>

namespace lumeno {

SplashManager::SplashManager(QObject *parent)
    : QObject(parent)
{
}

void SplashManager::start()
{
    const int hour = QDateTime::fromMSecsSinceEpoch(Clock::instance().epochMs()).time().hour();
    m_night = IsNight(hour);
    m_day = !m_night;
    emit changed();
}

} // namespace lumeno

/*
 * Turns frame time into an angle while running is set; stopping keeps the angle, so the icon
 * resumes where it stood.
 */
#include "shell/transitions/ProgressAnimation.h"

#include "protocol/FrameClock.h"

#include <cmath>

namespace lumeno {

ProgressAnimation::ProgressAnimation(QObject *parent)
    : QObject(parent)
{
    connect(&FrameClock::instance(), &FrameClock::frame, this, [this](double dt) {
        if (!running)
            return;
        m_rotation = std::fmod(m_rotation + rotateSpeed * dt, 360.0);
        // fmod keeps the sign, so a negative speed can give -30, which becomes 330 here.
        if (m_rotation < 0)
            m_rotation += 360.0;
        emit rotationChanged();
    });
}

} // namespace lumeno

#include "StatusDots.h"

#include <cmath>

namespace lumeno {

QString StatusDots::at(double elapsed)
{
    if (elapsed < 0.0)
        return {};
    const double t = std::fmod(elapsed, kPeriod);
    if (t < 0.2)
        return QStringLiteral(".");
    if (t < 0.4)
        return QStringLiteral("..");
    if (t < 0.8)
        return QStringLiteral("...");
    return {};
}

} // namespace lumeno

/*
 * Folds elapsed seconds into one period and maps the remainder to a dot string: 2.3 s leaves 0.3
 * and gives two dots.
 */
#include "StatusDots.h"

#include <cmath>

namespace lumeno {

QString StatusDots::at(double elapsed)
{
    // Negative while a label's start offset still lies ahead.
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

QString StatusDots::withoutEllipsis(const QString &text)
{
    QString out = text;
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QChar(0x2026)))
        out.chop(1);
    return out;
}

} // namespace lumeno

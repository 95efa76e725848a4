#pragma once
// The animated ellipsis after a status text: "." 0.2 s, ".." 0.2 s, "..." 0.4 s, nothing
// 0.2 s, again and again, from a per-label start offset; on the frame clock.

#include <QString>

namespace lumeno {

struct StatusDots
{
    static constexpr double kPeriod = 1.0;
    // The dots shown at `elapsed` seconds of the label's animation.
    static QString at(double elapsed);
    // A status text as shown before the animated dots: its own trailing ellipsis ("...", "…")
    // removed, so that one ellipsis shows.
    static QString withoutEllipsis(const QString &text);
};

} // namespace lumeno

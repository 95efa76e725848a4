#pragma once
// The Dots and Boxes bot: takes a box whenever a line closes one, otherwise plays a line that
// gives nothing away, and when every line gives something away, the one that gives the least.

#include "DotsAndBoxesRules.h"

#include <functional>

namespace lumeno::server {

class DotsAndBoxesBot
{
public:
    // `random(bound)` yields 0 .. bound - 1; it picks among equally good lines.
    static Cell chooseLine(const DotsAndBoxesRules &rules, const std::function<quint32(quint32)> &random);

    // How many boxes the opponent can take in a row after `line` is filled (0: a safe line).
    static int boxesGivenAway(const DotsAndBoxesRules &rules, const Cell &line);
};

} // namespace lumeno::server

#pragma once
// The Dots and Boxes bot. Its strength dial sets how well it plays like a person of that level:
// a beginner now and then leaves a box it could take, often draws the third side of a box
// without seeing it, and when every line gives something away it gives whatever it touches;
// a stronger one takes what it can, keeps to safe lines, and gives the shortest chain. The
// strongest also keeps control of the long chains at the end: when taking the whole chain it
// was given would make it open the next long one, it takes all but the last two boxes and
// leaves those two to the opponent, who then has to open the next chain (the all-but-two
// sacrifice by which the player in control wins the long chains). The simple player (take,
// play safe, give the least) stays for comparison and for tests.

#include "DotsAndBoxesRules.h"

#include <functional>

namespace lumeno::server {

class DotsAndBoxesBot
{
public:
    using Random = std::function<quint32(quint32)>; // 0 .. bound - 1

    // The line of the player on turn at `strength` (0 beginner .. 1 strong).
    static Cell chooseLine(const DotsAndBoxesRules &rules, double strength, const Random &random);

    // The simple player: takes a box whenever a line closes one, otherwise plays a line that
    // gives nothing away, and when every line gives something away, the one that gives the
    // least. `random` picks among equally good lines.
    static Cell chooseLine(const DotsAndBoxesRules &rules, const Random &random);

    // The line that leaves the last two boxes of the chain being taken to the opponent, when the
    // only box to take now is the second-last of a chain; {-1, -1} otherwise.
    static Cell allButTwo(const DotsAndBoxesRules &rules);

    // How many boxes the opponent can take in a row after `line` is filled (0: a safe line).
    static int boxesGivenAway(const DotsAndBoxesRules &rules, const Cell &line);
};

} // namespace lumeno::server

#pragma once
// The Connect Four bot: wins when a disc can, blocks the opponent's immediate win, avoids a
// column that lets the opponent win on top of its disc while another column exists, and
// otherwise plays as close to the centre as it can, choosing at random between equal columns.

#include "ConnectFourRules.h"

#include <functional>

namespace lumeno::server {

class ConnectFourBot
{
public:
    // The column for `seat`, -1 when none can be played. `random(bound)` yields 0 .. bound - 1.
    static int chooseColumn(
        const ConnectFourRules &rules, int seat, const std::function<quint32(quint32)> &random);

    // Whether a disc of `seat` in `column` lets the opponent win with the next disc, on top of it.
    static bool handsOverAWin(const ConnectFourRules &rules, int seat, int column);
};

} // namespace lumeno::server

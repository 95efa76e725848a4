#pragma once
// The Connect Four bot. Its strength dial sets how far it reads ahead and how often it
// overlooks a threat, as people of different levels do: a beginner looks at the next disc only,
// often misses the opponent's three in a row, now and then drops a disc anywhere, and picks
// among moves that look alike at random;
// the strongest reads seven discs ahead (it makes and sees double threats) and misses nothing.
// The simple player (win, block, do not hand over a win, keep to the centre) stays for
// comparison and for tests.

#include "ConnectFourRules.h"

#include <functional>

namespace lumeno::server {

class ConnectFourBot
{
public:
    using Random = std::function<quint32(quint32)>; // 0 .. bound - 1

    // The column for `seat` at `strength` (0 beginner .. 1 strong), -1 when none can be played.
    static int chooseColumn(const ConnectFourRules &rules, int seat, double strength, const Random &random);
    // How many discs ahead a bot of `strength` reads (1 .. 7), and how often (per thousand
    // moves) it overlooks a win that the opponent threatens.
    static int depthFor(double strength);
    static int missPermilleFor(double strength);

    // The simple player: wins when a disc can, blocks the opponent's immediate win, avoids a
    // column that lets the opponent win on top of its disc while another column exists, and
    // otherwise plays as close to the centre as it can, at random between equal columns.
    static int chooseColumn(const ConnectFourRules &rules, int seat, const Random &random);

    // Whether a disc of `seat` in `column` lets the opponent win with the next disc, on top of it.
    static bool handsOverAWin(const ConnectFourRules &rules, int seat, int column);
};

} // namespace lumeno::server

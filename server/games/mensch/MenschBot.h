#pragma once
// The Mensch bot's choice among the moves a roll allows: a capture first, then leaving home,
// then clearing its entry square while pawns wait at home (a six rolls again, and that six
// should bring the next one out), then the pawn furthest ahead whose landing square no other player's pawn
// can reach with one roll (the pawn furthest ahead when every landing is in reach).

#include "MenschRules.h"

namespace lumeno::server {

class MenschBot
{
public:
    // An invalid move when `moves` is empty.
    static MenschRules::Move choose(const MenschRules &rules, const QList<MenschRules::Move> &moves);

    // Whether another player's pawn could land on the pawn of `player` at `progress` with one roll.
    static bool inReach(const MenschRules &rules, int player, int progress);
};

} // namespace lumeno::server

#pragma once
// The Mensch bot's choice among the moves a roll allows: a capture first, then leaving home,
// then clearing its entry square while pawns wait at home (a six rolls again, and that six
// should bring the next one out), then the pawn furthest ahead whose landing square no other player's pawn
// can reach with one roll (the pawn furthest ahead when every landing is in reach).

#include "MenschRules.h"

#include <functional>

namespace lumeno::server {

class MenschBot
{
public:
    // An invalid move when `moves` is empty.
    static MenschRules::Move choose(const MenschRules &rules, const QList<MenschRules::Move> &moves);

    using Random = std::function<quint32(quint32)>; // 0 .. bound - 1
    // The choice of a bot at `strength` (0 beginner .. 1 strong), as people choose: a beginner
    // brings a pawn out whenever it can, otherwise moves the one furthest behind, and shies
    // from sending another player's pawn home; the stronger a player, the likelier they weigh
    // the choice above (a capture, leaving home, a safe landing, the pawn furthest on). At full
    // strength it always does. The dice decide much of this game, so the dial's ends lie
    // closer together than in the others.
    static MenschRules::Move choose(
        const MenschRules &rules, const QList<MenschRules::Move> &moves, double strength, const Random &random);

    // Whether another player's pawn could land on the pawn of `player` at `progress` with one roll.
    static bool inReach(const MenschRules &rules, int player, int progress);
};

} // namespace lumeno::server

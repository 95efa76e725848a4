#include "MenschBot.h"

#include <QtGlobal>

namespace lumeno::server {

bool MenschBot::inReach(const MenschRules &rules, int player, int progress)
{
    if (progress < 0 || progress >= MenschRules::kTrack)
        return false;
    const int target = MenschRules::square(player, progress);
    for (int p = 0; p < rules.players(); ++p) {
        if (p == player)
            continue;
        for (int k = 0; k < MenschRules::kPawns; ++k) {
            const int pr = rules.progress(p, k);
            if (pr == MenschRules::kHome) {
                if (target == MenschRules::entrySquare(p))
                    return true; // a six brings it out onto this square
                continue;
            }
            if (pr >= MenschRules::kTrack)
                continue;
            // Adding kTrack before the remainder keeps the distance from going negative where the
            // squares wrap round: from two squares before the wrap to square 3 is 5 steps.
            const int ahead
                = (target - MenschRules::square(p, pr) + MenschRules::kTrack) % MenschRules::kTrack;
            // It must still be on the track when it gets there.
            if (ahead >= 1 && ahead <= 6 && pr + ahead < MenschRules::kTrack)
                return true;
        }
    }
    return false;
}

MenschRules::Move MenschBot::choose(const MenschRules &rules, const QList<MenschRules::Move> &moves)
{
    if (moves.isEmpty())
        return {};
    const MenschRules::Move *best = nullptr;
    const auto furthest = [&](auto accept) {
        const MenschRules::Move *pick = nullptr;
        for (const MenschRules::Move &m : moves) {
            if (accept(m) && (!pick || m.from > pick->from))
                pick = &m;
        }
        return pick;
    };
    best = furthest([](const MenschRules::Move &m) { return m.captured; });
    if (!best)
        best = furthest([](const MenschRules::Move &m) { return m.from == MenschRules::kHome; });
    // A pawn on its entry square keeps the next six from bringing another one out.
    const bool waiting = [&] {
        for (int k = 0; k < MenschRules::kPawns; ++k) {
            if (rules.progress(moves.first().pawn.player, k) == MenschRules::kHome)
                return true;
        }
        return false;
    }();
    if (!best && waiting)
        best = furthest([](const MenschRules::Move &m) { return m.from == 0; });
    if (!best)
        best = furthest([&](const MenschRules::Move &m) { return !inReach(rules, m.pawn.player, m.to); });
    if (!best)
        best = furthest([](const MenschRules::Move &) { return true; });
    return *best;
}

MenschRules::Move MenschBot::choose(
    const MenschRules &rules, const QList<MenschRules::Move> &moves, double strength, const Random &random)
{
    if (moves.isEmpty())
        return {};
    const double s = qBound(0.0, strength, 1.0);
    if (s >= 1.0 || int(random(1000)) < int(s * 1000))
        return choose(rules, moves);
    // Without weighing the choice: a new pawn out whenever one can come, otherwise the pawn
    // furthest behind, and rather not the move that sends another player's pawn home.
    const auto appeal = [](const MenschRules::Move &m) {
        return (m.captured ? -100 : 0) + (m.from == MenschRules::kHome ? 50 : 0) - m.from;
    };
    QList<const MenschRules::Move *> best;
    for (const MenschRules::Move &m : moves) {
        if (!best.isEmpty() && appeal(m) < appeal(*best.first()))
            continue;
        if (!best.isEmpty() && appeal(m) > appeal(*best.first()))
            best.clear();
        best.append(&m);
    }
    return *best[int(random(quint32(best.size())))];
}

} // namespace lumeno::server

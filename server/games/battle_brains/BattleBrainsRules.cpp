/*
 * Keeps the state of the race and changes it one answer at a time, with each lane's progress held
 * between 0 and kFinish. Once there is a winner, answers and new tubes are refused, so the winner
 * stays.
 */
#include "BattleBrainsRules.h"

#include <QtGlobal>

namespace lumeno::server {

BattleBrainsRules::BattleBrainsRules(int seats, int step)
    : m_step(qBound(1, step, kFinish))
    , m_lanes(qMax(1, seats))
{
}

BattleBrainsRules::Verdict BattleBrainsRules::answer(int seat, bool right)
{
    if (!validSeat(seat) || finished())
        return Verdict::Refused;
    Lane &lane = m_lanes[seat];
    ++lane.answered;
    if (right) {
        // The cap lets the equality test below work for a step that does not divide 100: with step
        // 30, 90 goes to 100, not 120.
        lane.progress = qMin(kFinish, lane.progress + m_step);
        if (lane.progress == kFinish)
            m_winner = seat;
        return Verdict::Right;
    }
    if (lane.mistakes == 0) {
        lane.mistakes = 1;
        return Verdict::Wrong;
    }
    lane.mistakes = 0;
    if (lane.tube) {
        lane.tube = false;
        return Verdict::Saved;
    }
    lane.progress = 0;
    return Verdict::Reset;
}

bool BattleBrainsRules::giveTube(int seat)
{
    if (!validSeat(seat) || finished() || m_lanes[seat].tube)
        return false;
    m_lanes[seat].tube = true;
    return true;
}

bool BattleBrainsRules::takeTube(int seat)
{
    if (!validSeat(seat) || !m_lanes[seat].tube)
        return false;
    m_lanes[seat].tube = false;
    return true;
}

} // namespace lumeno::server

/*
 * Judges taps against each seat's own progress and ranks the seats, using a count of judged taps
 * instead of real time to settle ties.
 */
#include "TapFastRules.h"

#include <QtGlobal>

namespace lumeno::server {

TapFastRules::TapFastRules(int seats, int count)
    : m_count(qMax(1, count))
    , m_progress(qMax(1, seats), 0)
    , m_reachedAt(qMax(1, seats), 0)
    , m_hintUsed(qMax(1, seats), false)
{
}

int TapFastRules::percent(int seat) const
{
    // Whole percent, rounded down: 7 of 25 gives 28, and 1 of 3 gives 33.
    return progress(seat) * 100 / m_count;
}

TapFastRules::Tap TapFastRules::tap(int seat, int number)
{
    if (!validSeat(seat) || finished())
        return Tap::Refused;
    ++m_clock;
    if (number != next(seat)) {
        m_progress[seat] = 0;
        // A reset also counts as reaching a value, so among seats at zero the one reset last ranks
        // behind.
        m_reachedAt[seat] = m_clock;
        return Tap::Wrong;
    }
    ++m_progress[seat];
    m_reachedAt[seat] = m_clock;
    if (m_progress[seat] == m_count)
        m_winner = seat;
    return Tap::Correct;
}

int TapFastRules::leader() const
{
    int best = 0;
    for (int s = 1; s < seats(); ++s) {
        // On equal progress the seat that got there first leads; before any tap all are level and
        // seat 0 is returned.
        if (m_progress[s] > m_progress[best]
            || (m_progress[s] == m_progress[best] && m_reachedAt[s] < m_reachedAt[best]))
            best = s;
    }
    return best;
}

void TapFastRules::useHint(int seat)
{
    if (validSeat(seat))
        m_hintUsed[seat] = true;
}

} // namespace lumeno::server

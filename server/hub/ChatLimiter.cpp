#include "hub/ChatLimiter.h"

namespace lumeno::server {

ChatLimiter::Verdict ChatLimiter::take(int userId, qint64 now)
{
    if (m_lines <= 0 || m_intervalMs <= 0)
        return Verdict::Pass;
    forgetIdle(now);
    auto it = m_players.find(userId);
    if (it == m_players.end())
        it = m_players.insert(userId, Allowance { double(m_lines), now, 0 });
    Allowance &a = *it;
    // A clock that steps back fills nothing.
    const qint64 elapsed = qMax<qint64>(0, now - a.at);
    a.left = qMin(double(m_lines), a.left + double(elapsed) * m_lines / double(m_intervalMs));
    a.at = qMax(a.at, now);
    if (a.left >= 1.0) {
        a.left -= 1.0;
        a.dropped = 0;
        return Verdict::Pass;
    }
    return ++a.dropped == 1 ? Verdict::FirstDrop : Verdict::Drop;
}

void ChatLimiter::forgetIdle(qint64 now)
{
    // Once per interval: a player silent for a whole interval has a full allowance again, the
    // same as one never seen.
    if (now - m_lastSweep < m_intervalMs)
        return;
    m_lastSweep = now;
    for (auto it = m_players.begin(); it != m_players.end();) {
        if (now - it->at >= m_intervalMs)
            it = m_players.erase(it);
        else
            ++it;
    }
}

} // namespace lumeno::server

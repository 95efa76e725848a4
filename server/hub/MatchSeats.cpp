#include "hub/MatchSeats.h"

namespace lumeno::server {

void MatchSeats::hold(int userId, const QString &gameKey, int lobbyId)
{
    std::lock_guard lock(m_mutex);
    if (!m_lobbies.contains({ userId, gameKey }))
        m_games.insert(userId, gameKey);
    m_lobbies.insert({ userId, gameKey }, lobbyId);
}

void MatchSeats::release(int userId, const QString &gameKey, int lobbyId)
{
    std::lock_guard lock(m_mutex);
    auto it = m_lobbies.find({ userId, gameKey });
    if (it != m_lobbies.end() && *it == lobbyId) {
        m_lobbies.erase(it);
        m_games.remove(userId, gameKey);
    }
}

int MatchSeats::lobbyOf(int userId, const QString &gameKey) const
{
    std::lock_guard lock(m_mutex);
    return m_lobbies.value({ userId, gameKey });
}

QString MatchSeats::gameOf(int userId) const
{
    std::lock_guard lock(m_mutex);
    return m_games.value(userId);
}

} // namespace lumeno::server

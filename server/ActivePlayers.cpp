/*
 * Counts connected players as the pipelines Presence reports open plus the accounts whose latest
 * request falls within the window. seen() stamps a time into the account's shard, and total()
 * reuses its cached offline count until m_dirty, the clock or the pipeline count calls for a
 * recount. The count mutex is taken before a shard's mutex, never the other way round.
 */
#include "ActivePlayers.h"

#include "ServerContext.h"

namespace lumeno::server {

ActivePlayers::ActivePlayers(qint64 windowMs)
    : m_windowMs(windowMs)
{
}

void ActivePlayers::seen(int userId, qint64 now)
{
    if (userId <= 0)
        return;
    Shard &s = shard(userId);
    std::lock_guard lock(s.mutex);
    qint64 &last = s.lastSeen[userId];
    // A new account reads as 0 here. With a 600000 ms window and a last request at 1000, one at
    // 601000 changes nothing, while one at 601001 brings back a player who had dropped out.
    if (last == 0 || now - last > m_windowMs)
        m_dirty.store(true, std::memory_order_relaxed);
    // Threads may arrive with their times out of order, so an older one must not move the stamp
    // back.
    last = qMax(last, now);
    if (m_collect.load(std::memory_order_relaxed))
        s.fresh.insert(userId);
}

QList<int> ActivePlayers::takeFresh()
{
    QList<int> out;
    for (Shard &s : m_shards) {
        std::lock_guard lock(s.mutex);
        for (int id : std::as_const(s.fresh))
            out.append(id);
        s.fresh.clear();
    }
    return out;
}

bool ActivePlayers::recent(int userId, qint64 now) const
{
    const Shard &s = shard(userId);
    std::lock_guard lock(s.mutex);
    auto it = s.lastSeen.constFind(userId);
    return it != s.lastSeen.cend() && now - *it <= m_windowMs;
}

int ActivePlayers::recountOffline(const Presence &presence, qint64 now)
{
    int count = 0;
    for (Shard &s : m_shards) {
        std::lock_guard lock(s.mutex);
        for (auto it = s.lastSeen.begin(); it != s.lastSeen.end();) {
            if (now - *it > m_windowMs) {
                it = s.lastSeen.erase(it);
                continue;
            }
            if (!presence.online(it.key()))
                ++count;
            ++it;
        }
    }
    return count;
}

int ActivePlayers::total(const Presence &presence, qint64 now, int asker)
{
    const int online = presence.total();
    int offline = 0;
    {
        std::lock_guard lock(m_countMutex);
        // A clock set back would otherwise keep the old count until it caught up.
        const bool stale = now - m_countedAt >= kRecountMs || now < m_countedAt;
        // The flag is cleared before the shards are read, so a player first seen during the
        // recount raises it again for the next call.
        if (m_dirty.exchange(false, std::memory_order_relaxed) || stale || online != m_countedOnline) {
            m_recentOffline = recountOffline(presence, now);
            m_countedOnline = online;
            m_countedAt = now;
        }
        offline = m_recentOffline;
    }
    int total = online + offline;
    // Neither half of the sum holds this asker, so adding one cannot count them twice.
    if (asker > 0 && !presence.online(asker) && !recent(asker, now))
        ++total;
    return total;
}

} // namespace lumeno::server

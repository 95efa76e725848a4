#pragma once
// Who the active-player count counts: every player signed in and connected. A player with an
// open pipeline (a lobby, a match, the chat room) is connected for as long as it stays open; a
// player between matches talks to the server in single requests, and counts while the latest
// request made under their credential is at most `windowMs` old. Thread-safe: the accounts are
// spread over locked shards, and the total is recounted at most once a second unless someone
// new was seen or the number of open pipelines changed.

#include <QHash>
#include <QList>
#include <QSet>

#include <array>
#include <atomic>
#include <mutex>

namespace lumeno::server {

class Presence;

class ActivePlayers
{
public:
    static constexpr qint64 kDefaultWindowMs = 10 * 60 * 1000;

    explicit ActivePlayers(qint64 windowMs = kDefaultWindowMs);

    // A request under `userId`'s valid credential (sign-in, session request, pipeline handshake).
    void seen(int userId, qint64 now);
    // Signed-in players who are connected now, each counted once. `asker` (the account the
    // request names, 0 for none) counts as well: whoever asks is connected.
    int total(const Presence &presence, qint64 now, int asker = 0);
    // The players seen since the last call, for the count across a hub of several nodes;
    // gathered only once collectFresh() was called.
    void collectFresh() { m_collect.store(true, std::memory_order_relaxed); }
    QList<int> takeFresh();
    qint64 windowMs() const { return m_windowMs; }
    // Whether `userId` made a request under its credential within the window: a signed-in
    // player using the app, with or without a pipeline open.
    bool recent(int userId, qint64 now) const;

private:
    static constexpr int kShards = 32;
    static constexpr qint64 kRecountMs = 1000;
    struct alignas(64) Shard
    {
        mutable std::mutex mutex;
        QHash<int, qint64> lastSeen;
        QSet<int> fresh;
    };
    Shard &shard(int userId) { return m_shards[size_t(quint32(userId) % kShards)]; }
    const Shard &shard(int userId) const { return m_shards[size_t(quint32(userId) % kShards)]; }
    // Recently seen players without an open pipeline; forgets the ones seen too long ago.
    int recountOffline(const Presence &presence, qint64 now);

    const qint64 m_windowMs;
    std::array<Shard, kShards> m_shards;
    std::atomic<bool> m_dirty { true };
    std::atomic<bool> m_collect { false };
    std::mutex m_countMutex;
    qint64 m_countedAt = 0;
    int m_countedOnline = -1;
    int m_recentOffline = 0;
};

} // namespace lumeno::server

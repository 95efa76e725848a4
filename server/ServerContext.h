#pragma once
// What every thread of the server shares: the options it started with, the settings in force
// (replaced whole by a reload), the shipped avatars, who is online and where, and the way to
// reach the hub. Everything here is either immutable after start or guarded by its own lock.

#include "ActivePlayers.h"
#include "Avatars.h"
#include "HashPool.h"
#include "ProxyHeader.h"
#include "ServerOptions.h"
#include "SignInThrottle.h"
#include "hub/MatchSeats.h"
#include "operator/Metrics.h"
#include "settings/SettingsFile.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace lumeno::server {

class StorePool;

class Hub;
class IoWorker;
class ClusterLink;

// Live presence: pipelines per user, what each user is doing, and players per game. Spread
// over shards, each with its own reader-writer lock, so a request that lists many players
// takes one shared lock per player and never waits behind the lobbies of other players.
class Presence
{
public:
    Presence();
    void join(int userId, const QString &activity, const QString &gameKey);
    void leave(int userId, const QString &gameKey);
    struct Status
    {
        bool online = false;
        QString activity;
    };
    Status status(int userId) const;
    bool online(int userId) const { return status(userId).online; }
    QString activity(int userId) const { return status(userId).activity; }
    QMap<QString, int> playersPerGame() const;
    // Players online here and on the other nodes of the hub.
    int total() const;
    // Players with a pipeline on this node (for the hub-wide count).
    QList<int> localUsers() const;

    // What another node of the hub reports of its pipelines; written by the cluster link.
    void remoteJoin(const QString &node, int userId, const QString &activity, const QString &gameKey);
    void remoteLeave(const QString &node, int userId, const QString &gameKey);
    // Forgets everything a node reported (it stopped, or it sends its state again).
    void dropNode(const QString &node);

private:
    static constexpr int kShards = 64;
    struct User
    {
        int pipes = 0;
        QString activity;
    };
    struct alignas(64) Shard
    {
        mutable std::shared_mutex mutex;
        QHash<int, User> users;
    };
    Shard &shard(int userId) const { return m_shards[size_t(quint32(userId) % kShards)]; }
    int gameIndex(const QString &gameKey) const;

    mutable std::array<Shard, kShards> m_shards;
    std::atomic<int> m_total { 0 };
    // Other nodes' players: per user, per node, the pipelines and the latest activity.
    struct Remote
    {
        int pipes = 0;
        QString activity;
    };
    mutable std::shared_mutex m_remoteMutex;
    QHash<int, QHash<QString, Remote>> m_remote;
    QHash<QString, QHash<QString, int>> m_remoteGames; // node -> game -> players
    QStringList m_games;
    std::unique_ptr<std::atomic<int>[]> m_perGame;
};

// Connections held at once, in total and per remote address: a refused connection is closed
// at accept. Thread-safe; the per-address counts are spread over locked shards.
class ConnectionLimits
{
public:
    ConnectionLimits(int total, int perAddress)
        : m_max(total)
        , m_maxPerAddress(perAddress)
    {
    }
    // Counts a connection from `address` (raw address bytes) if the limits allow it.
    bool admit(const QByteArray &address);
    // The two halves of admit(): a connection from a trusted proxy is counted in the total at
    // once and under the player's address once its proxy header names it.
    bool admitTotal();
    bool admitAddress(const QByteArray &address);
    // `counted`: whether the connection was counted under `address` too.
    void release(const QByteArray &address, bool counted = true);
    int open() const { return m_open.load(std::memory_order_relaxed); }
    int max() const { return m_max; }

private:
    static constexpr int kShards = 16;
    struct alignas(64) Shard
    {
        std::mutex mutex;
        QHash<QByteArray, int> counts;
    };
    const int m_max;
    const int m_maxPerAddress;
    std::atomic<int> m_open { 0 };
    std::array<Shard, kShards> m_shards;
};

// Which I/O thread holds each pipeline, for a node of a hub: the frames another node sends to
// this node's pipelines go from the thread that reads them off Redis straight to the pipeline's
// I/O thread, without a stop on the hub's thread. Thread-safe; read far more than written.
class PipeOwners
{
public:
    void set(quint64 pipe, IoWorker *worker);
    void clear(quint64 pipe);
    // Hands `pipes` to `deliver`, once per I/O thread that holds some of them; nothing once
    // shut (the threads may be ending then).
    void dispatch(const QList<quint64> &pipes,
        const std::function<void(IoWorker *, QVector<quint64> &&)> &deliver) const;
    // Before the I/O threads end: a dispatch in progress finishes first.
    void shut();

private:
    mutable std::shared_mutex m_life;
    bool m_shut = false;
    static constexpr int kShards = 16;
    struct alignas(64) Shard
    {
        mutable std::shared_mutex mutex;
        QHash<quint64, IoWorker *> owners;
    };
    std::array<Shard, kShards> m_shards;
};

class Store;

struct ServerContext
{
    explicit ServerContext(ServerOptions o);

    // As the server started: listeners, threads, the database and the limits fixed at start
    // are read here. Every value a reload may change is read through settings().
    const ServerOptions options;
    // The settings in force now; a holder keeps the values it took for as long as it needs
    // them (a match keeps those it began with).
    std::shared_ptr<const ServerOptions> settings() const;
    // Changes with every replacement, so a thread can keep its copy until it moves.
    quint64 settingsGeneration() const { return m_settingsGeneration.load(std::memory_order_acquire); }
    void replaceSettings(ServerOptions next);
    // Reads the settings file again (with the command line over it) and puts it in force, or
    // keeps the settings in force when anything in it is wrong. `store` binds rights by tag.
    ReloadOutcome reloadSettings(Store &store);
    // The pictures offered under these settings.
    const Avatars &avatarsOf(const ServerOptions &o) const { return o.avatars ? *o.avatars : avatars; }

    Avatars avatars; // the shipped pictures
    Presence presence;
    ActivePlayers active;
    ConnectionLimits limits;
    // The load balancers whose proxy headers name the player's address (empty: none read).
    const ProxyTrust proxies;
    // Bytes held in unfinished incoming frames across every connection.
    std::atomic<qint64> pendingInputBytes { 0 };
    SignInThrottle signIns;
    HashPool hashing; // stopped before the I/O threads end
    // The store's threads for the I/O threads' database work (StorePool.h); stopped before the
    // I/O threads end.
    StorePool *storePool = nullptr;
    Hub *hub = nullptr; // lives on the core thread; reached through Hub::post only
    class StoreWriter *writer = nullptr; // the hub's writer queue, while the server serves
    Metrics metrics;
    // Seats held in running matches, for the handshake of a player coming back to one.
    MatchSeats matchSeats;
    std::atomic<quint64> nextPipeId { 1 };
    std::atomic<int> connectionCounter { 0 };
    // Every I/O thread, for the hub's fan-out (fixed once the server is serving).
    std::vector<IoWorker *> workers;
    // Kept only on a node of a hub (options.clustered()).
    PipeOwners pipeOwners;
    // The link to the other nodes of a hub of several; none on a server of its own.
    ClusterLink *cluster = nullptr;
    // Signed-in players across the hub, as the shared count last said (-1: not known yet).
    std::atomic<int> hubActive { -1 };

    // Game keys in the order the client asks for their fees.
    static const QStringList &gameKeys();
    // The pipeline prepare code of each game key.
    static const QMap<int, QString> &prepareCodes();
    bool gameOffered(const QString &gameKey) const { return options.engines.contains(gameKey); }
    // Cups a match of the game costs under the settings in force; -1 for an unknown game.
    int entryFee(const QString &gameKey) const;
    static int entryFee(const ServerOptions &o, const QString &gameKey);

private:
    // The options given to start, before the settings file; a reload reads the file over them.
    const ServerOptions m_base;
    // The settings at start, before anything was resolved from them: what a reload compares
    // the values that wait for a restart with.
    std::shared_ptr<const ServerOptions> m_initial;
    mutable std::mutex m_settingsMutex;
    std::shared_ptr<const ServerOptions> m_settings;
    std::atomic<quint64> m_settingsGeneration { 1 };
    std::mutex m_reloadMutex;

public:
    // For the server's start: the options given (`base`) and what was composed from them.
    ServerContext(ServerOptions base, ServerOptions composed, ServerOptions running);
};

} // namespace lumeno::server

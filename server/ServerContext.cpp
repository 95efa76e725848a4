/*
 * Holds what the server's threads share: the settings, who is online, how many connections are
 * open and which worker owns each pipeline. Settings are immutable snapshots behind a shared
 * pointer, swapped whole on a reload, so a reader keeps a consistent set for as long as it holds
 * one. The busy maps are split into shards with a lock each, with atomics for the totals. Counts
 * come in pairs: each join needs its leave and each admitted connection its release, with the same
 * keys. Pipeline owners can be reached until they are shut off, after which nothing more is
 * delivered.
 */
#include "ServerContext.h"

#include "Logging.h"
#include "protocol/Codes.h"
#include "protocol/GameCatalogue.h"
#include "settings/SettingsFile.h"

#include <QVarLengthArray>

#include <sys/resource.h>

namespace lumeno::server {

namespace {
// Without a configured cap, the open-file limit less what the store, the listeners and the
// event loops need: per I/O thread two listeners, its epoll and wake-up descriptors, a spare
// and its store's files (a database, its journal and shared memory, or one socket); and for
// the process the core thread's and the writer's stores and loops, the logs and the signal
// pipe. A configured cap never goes above that either, so a connection past the cap is
// refused at accept instead of waiting in the backlog for a descriptor.
int connectionCap(const ServerOptions &o)
{
    rlimit lim {};
    int cap = 0;
    // Under an unlimited descriptor limit the cap stays 0, which means none.
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
        // With a limit of 1024 and 4 I/O threads the reserve is 64 + 32 = 96, leaving 928
        // connections. The clamp to 1 << 30 keeps the cast to int in range, and the floor of 16
        // covers limits smaller than the reserve.
        const int reserve = 64 + 8 * qMax(1, o.ioThreads);
        cap = qMax(16, int(qMin<rlim_t>(lim.rlim_cur, 1 << 30)) - reserve);
    }
    if (o.maxConnections > 0)
        return cap > 0 ? qMin(cap, o.maxConnections) : o.maxConnections;
    return cap;
}

// One address never takes more than a quarter of the total, so a single peer that holds idle
// connections cannot shut every other player out (0 keeps its meaning: no cap of its own).
int perAddressCap(const ServerOptions &o, int total)
{
    const int configured = o.maxConnectionsPerAddress;
    if (configured <= 0 || total <= 0)
        return configured;
    // A total of 928 allows at most 232 per address. For totals under 4 the quarter rounds to 0,
    // which would mean no cap, hence the minimum of 1.
    return qMin(configured, qMax(1, total / 4));
}

} // namespace

ServerContext::ServerContext(ServerOptions o)
    : ServerContext(o, o, o)
{
}

// Members are built in the order the class declares them, not the order written here. `options`
// has to come before those that read it, since `running` is moved from, and m_initial before
// m_settings, which moves `composed` away.
ServerContext::ServerContext(ServerOptions base, ServerOptions composed, ServerOptions running)
    : options(std::move(running))
    , limits(connectionCap(options), perAddressCap(options, connectionCap(options)))
    , proxies(options.trustedProxies)
    , signIns(SignInThrottle::scaled(options.signInDelayMs))
    , hashing(options.hashingThreads, options.maxQueuedHashes)
    , m_base(std::move(base))
    , m_initial(std::make_shared<const ServerOptions>(composed))
    , m_settings(std::make_shared<const ServerOptions>(std::move(composed)))
{
}

// Hands out a shared pointer, so the snapshot outlives a later swap. Code that needs several
// values to agree should read them from one snapshot.
std::shared_ptr<const ServerOptions> ServerContext::settings() const
{
    std::lock_guard lock(m_settingsMutex);
    return m_settings;
}

// The new snapshot is allocated before the lock is taken, so readers wait only for a pointer swap.
// The generation rises under the same lock, which keeps its order that of the swaps.
void ServerContext::replaceSettings(ServerOptions next)
{
    auto fresh = std::make_shared<const ServerOptions>(std::move(next));
    std::shared_ptr<const ServerOptions> old;
    {
        std::lock_guard lock(m_settingsMutex);
        old = std::exchange(m_settings, std::move(fresh));
        m_settingsGeneration.fetch_add(1, std::memory_order_release);
    }
    // `old` goes here, outside the lock, unless a holder still uses it.
}

ReloadOutcome ServerContext::reloadSettings(Store &store)
{
    // One reload at a time, from reading to publishing: otherwise a slower reload could put older
    // settings over newer ones.
    std::lock_guard one(m_reloadMutex);
    ReloadOutcome out;
    // Composed from m_base each time and not from the current settings, so one reload does not
    // build on the last. On a problem the current settings stay in force.
    SettingsRead read = SettingsFile::compose(m_base);
    if (!read.options) {
        out.problems = read.problemTexts();
        return out;
    }
    ServerOptions next = std::move(*read.options);
    // Both steps work on `next` while it is still private to this call; once published, a snapshot
    // is const and shared.
    out.restartOnly = SettingsFile::keepRestartValues(*m_initial, next);
    out.rights = SettingsFile::bindRights(next, store);
    replaceSettings(std::move(next));
    out.applied = true;
    return out;
}

QString ReloadOutcome::summary() const
{
    if (!applied)
        return QStringLiteral("settings not changed: ") + problems.join(QStringLiteral("; "));
    QString s = QStringLiteral("settings reloaded");
    if (!restartOnly.isEmpty())
        s += QStringLiteral("; these take effect at the next start: ")
            + restartOnly.join(QStringLiteral(", "));
    return s;
}

// One counter per known game plus a last slot for keys outside the list. m_games must be declared
// before m_perGame, whose size comes from it.
Presence::Presence()
    : m_games(ServerContext::gameKeys())
    , m_perGame(new std::atomic<int>[size_t(m_games.size()) + 1])
{
    // Set explicitly, because before C++20 a default-constructed atomic has no defined value.
    for (int i = 0; i <= m_games.size(); ++i)
        m_perGame[size_t(i)] = 0;
}

int Presence::gameIndex(const QString &gameKey) const
{
    const int i = m_games.indexOf(gameKey);
    return i < 0 ? int(m_games.size()) : i;
}

// Counts pipelines per user and adds the user to the total only with the first one. The activity
// shown is that of the latest join. The game counters count pipelines, so two in one game add two.
void Presence::join(int userId, const QString &activity, const QString &gameKey)
{
    {
        Shard &s = shard(userId);
        std::unique_lock lock(s.mutex);
        User &u = s.users[userId];
        if (u.pipes++ == 0)
            m_total.fetch_add(1, std::memory_order_relaxed);
        u.activity = activity;
    }
    if (!gameKey.isEmpty())
        m_perGame[size_t(gameIndex(gameKey))].fetch_add(1, std::memory_order_relaxed);
}

void Presence::leave(int userId, const QString &gameKey)
{
    {
        Shard &s = shard(userId);
        std::unique_lock lock(s.mutex);
        auto it = s.users.find(userId);
        // An unknown user returns before the game counter is touched, so a stray leave cannot push
        // it below its joins.
        if (it == s.users.end())
            return;
        if (--it->pipes == 0) {
            s.users.erase(it);
            m_total.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    if (!gameKey.isEmpty())
        m_perGame[size_t(gameIndex(gameKey))].fetch_sub(1, std::memory_order_relaxed);
}

// A local entry wins over remote ones. The shard lock is released before m_remoteMutex is taken;
// total() nests them the other way round, so holding a shard lock while waiting for m_remoteMutex
// could deadlock.
Presence::Status Presence::status(int userId) const
{
    {
        const Shard &s = shard(userId);
        std::shared_lock lock(s.mutex);
        auto it = s.users.constFind(userId);
        if (it != s.users.cend())
            return Status { true, it->activity };
    }
    std::shared_lock lock(m_remoteMutex);
    auto it = m_remote.constFind(userId);
    if (it == m_remote.cend() || it->isEmpty())
        return {};
    return Status { true, it->cbegin()->activity };
}

// Local pipelines under an unknown game key are left out, as the loop stops before the last slot.
// Remote counts are added under whatever key the node gave.
QMap<QString, int> Presence::playersPerGame() const
{
    QMap<QString, int> out;
    for (int i = 0; i < m_games.size(); ++i) {
        if (const int n = m_perGame[size_t(i)].load(std::memory_order_relaxed); n > 0)
            out.insert(m_games[i], n);
    }
    std::shared_lock lock(m_remoteMutex);
    for (const auto &games : m_remoteGames)
        for (auto it = games.cbegin(); it != games.cend(); ++it)
            if (it.value() > 0)
                out[it.key()] += it.value();
    return out;
}

// With 5 users here and 3 elsewhere, one of them also here, the result is 5 + 2 = 7. Shards are
// looked at one by one, so under concurrent joins the figure is approximate.
int Presence::total() const
{
    const int here = m_total.load(std::memory_order_relaxed);
    std::shared_lock lock(m_remoteMutex);
    if (m_remote.isEmpty())
        return here;
    // A player online here and elsewhere is counted once.
    int elsewhere = 0;
    for (auto it = m_remote.cbegin(); it != m_remote.cend(); ++it) {
        const Shard &s = shard(it.key());
        std::shared_lock local(s.mutex);
        elsewhere += s.users.contains(it.key()) ? 0 : 1;
    }
    return here + elsewhere;
}

// Locks one shard at a time, so the list is not a picture of a single moment.
QList<int> Presence::localUsers() const
{
    QList<int> out;
    for (const Shard &s : m_shards) {
        std::shared_lock lock(s.mutex);
        for (auto it = s.users.cbegin(); it != s.users.cend(); ++it)
            out.append(it.key());
    }
    return out;
}

// Kept per user and per node, so that one node's share can be removed without disturbing the
// others.
void Presence::remoteJoin(const QString &node, int userId, const QString &activity, const QString &gameKey)
{
    std::unique_lock lock(m_remoteMutex);
    Remote &r = m_remote[userId][node];
    ++r.pipes;
    r.activity = activity;
    if (!gameKey.isEmpty())
        ++m_remoteGames[node][gameKey];
}

void Presence::remoteLeave(const QString &node, int userId, const QString &gameKey)
{
    std::unique_lock lock(m_remoteMutex);
    auto user = m_remote.find(userId);
    if (user == m_remote.end())
        return;
    auto r = user->find(node);
    if (r == user->end())
        return;
    if (--r->pipes <= 0)
        user->erase(r);
    // A user with no node left must go: total() counts the keys of m_remote and would still see
    // them online.
    if (user->isEmpty())
        m_remote.erase(user);
    if (!gameKey.isEmpty()) {
        auto games = m_remoteGames.find(node);
        if (games != m_remoteGames.end() && games->contains(gameKey) && --(*games)[gameKey] <= 0)
            games->remove(gameKey);
    }
}

// Forgets everything a node reported, without needing a leave for each of its pipelines.
void Presence::dropNode(const QString &node)
{
    std::unique_lock lock(m_remoteMutex);
    for (auto it = m_remote.begin(); it != m_remote.end();) {
        it->remove(node);
        it = it->isEmpty() ? m_remote.erase(it) : std::next(it);
    }
    m_remoteGames.remove(node);
}

// Takes a place in the total first and gives it back if the address is refused, so a false result
// leaves nothing to release.
bool ConnectionLimits::admit(const QByteArray &address)
{
    if (!admitTotal())
        return false;
    if (!admitAddress(address)) {
        m_open.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

bool ConnectionLimits::admitTotal()
{
    // Adds first and judges by the old value, so two threads cannot both take the last place. With
    // a cap of 100, an old value of 99 is admitted and 100 is undone.
    if (m_max > 0 && m_open.fetch_add(1, std::memory_order_relaxed) >= m_max) {
        m_open.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    // Counted without a cap too, since release() always subtracts.
    if (m_max <= 0)
        m_open.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool ConnectionLimits::admitAddress(const QByteArray &address)
{
    if (m_maxPerAddress <= 0)
        return true;
    Shard &s = m_shards[size_t(qHash(address) % kShards)];
    std::lock_guard lock(s.mutex);
    // The lookup creates a missing entry at 0, but a refusal needs a count at the cap, which is at
    // least 1, so no empty entry is left behind.
    int &n = s.counts[address];
    if (n >= m_maxPerAddress)
        return false;
    ++n;
    return true;
}

// `counted` says whether admitAddress() took a place for this connection; pass false when only the
// total was taken. Entries that reach zero are erased, so the map does not grow with every address
// ever seen.
void ConnectionLimits::release(const QByteArray &address, bool counted)
{
    m_open.fetch_sub(1, std::memory_order_relaxed);
    if (m_maxPerAddress > 0 && counted) {
        Shard &s = m_shards[size_t(qHash(address) % kShards)];
        std::lock_guard lock(s.mutex);
        auto it = s.counts.find(address);
        if (it != s.counts.end() && --*it <= 0)
            s.counts.erase(it);
    }
}

void PipeOwners::set(quint64 pipe, IoWorker *worker)
{
    Shard &s = m_shards[size_t(pipe % kShards)];
    std::unique_lock lock(s.mutex);
    s.owners.insert(pipe, worker);
}

void PipeOwners::clear(quint64 pipe)
{
    Shard &s = m_shards[size_t(pipe % kShards)];
    std::unique_lock lock(s.mutex);
    s.owners.remove(pipe);
}

// Groups the pipelines by worker, so each worker gets one call: pipelines 1, 2, 3 owned by A, B, A
// become A {1, 3} and B {2}. Pipelines without an owner are skipped.
void PipeOwners::dispatch(
    const QList<quint64> &pipes, const std::function<void(IoWorker *, QVector<quint64> &&)> &deliver) const
{
    // Held through the deliveries, so the workers cannot be shut off in the middle. `deliver` must
    // therefore not call shut() itself, which would wait for this lock forever.
    std::shared_lock life(m_life);
    if (m_shut)
        return;
    QVarLengthArray<QPair<IoWorker *, QVector<quint64>>, 4> groups;
    for (quint64 pipe : pipes) {
        IoWorker *w = nullptr;
        {
            const Shard &s = m_shards[size_t(pipe % kShards)];
            std::shared_lock lock(s.mutex);
            w = s.owners.value(pipe);
        }
        if (!w)
            continue;
        qsizetype g = 0;
        while (g < groups.size() && groups[g].first != w)
            ++g;
        if (g == groups.size())
            groups.append({ w, {} });
        groups[g].second.append(pipe);
    }
    for (auto &g : groups)
        deliver(g.first, std::move(g.second));
}

// The exclusive lock waits for dispatches under way; once this returns, no delivery is running and
// later ones return at once.
void PipeOwners::shut()
{
    std::unique_lock life(m_life);
    m_shut = true;
}

// Built once, on the first call, and unchanged afterwards; Presence relies on that for its counter
// indexes.
const QStringList &ServerContext::gameKeys()
{
    static const QStringList keys = GameCatalogue::keys();
    return keys;
}

const QMap<int, QString> &ServerContext::prepareCodes()
{
    static const QMap<int, QString> codes = [] {
        QMap<int, QString> out;
        // Games with code 0 get no entry. If two games had the same code, the later one would
        // replace the earlier.
        for (const GameInfo &game : GameCatalogue::all())
            if (game.prepareCode != 0)
                out.insert(game.prepareCode, game.keyString());
        return out;
    }();
    return codes;
}

int ServerContext::entryFee(const QString &gameKey) const
{
    // The temporary snapshot lives until the end of this statement, so the reference stays valid
    // through the call.
    return entryFee(*settings(), gameKey);
}

// Returns -1 for a game not in the catalogue, and 0 for a known one without a configured fee;
// callers must tell the two apart.
int ServerContext::entryFee(const ServerOptions &o, const QString &gameKey)
{
    if (!GameCatalogue::byKey(gameKey))
        return -1;
    return o.entryFees.value(gameKey, 0);
}

} // namespace lumeno::server

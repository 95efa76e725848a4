#pragma once
// What every thread of the server shares: the options, the shipped avatars, who is online and
// where, and the way to reach the hub. Everything here is either immutable after start or
// guarded by its own lock.

#include "ActivePlayers.h"
#include "Avatars.h"
#include "ServerOptions.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>

#include <atomic>
#include <vector>

namespace lumeno::server {

class Hub;
class IoWorker;
class IoWorker;

// Live presence: pipelines per user, what each user is doing, and players per game.
class Presence
{
public:
    void join(int userId, const QString &activity, const QString &gameKey);
    void leave(int userId, const QString &gameKey);
    bool online(int userId) const;
    QString activity(int userId) const;
    QMap<QString, int> playersPerGame() const;
    int total() const;

private:
    mutable QMutex m_mutex;
    QHash<int, int> m_pipes;
    QHash<int, QString> m_activity;
    QHash<QString, int> m_perGame;
    int m_total = 0;
};

struct ServerContext
{
    explicit ServerContext(ServerOptions o)
        : options(std::move(o))
    {
    }

    const ServerOptions options;
    Avatars avatars;
    Presence presence;
    ActivePlayers active;
    Hub *hub = nullptr; // lives on the core thread; reached with queued calls only
    std::atomic<quint64> nextPipeId { 1 };
    std::atomic<int> connectionCounter { 0 };
    // The threads that hold pipelines, so that the request threads keep small socket sets.
    std::vector<IoWorker *> pipeWorkers;
    std::atomic<unsigned> nextPipeWorker { 0 };

    // Game keys in the order the client asks for their fees.
    static const QStringList &gameKeys();
    // The pipeline prepare code of each game key.
    static const QMap<int, QString> &prepareCodes();
    bool gameOffered(const QString &gameKey) const { return options.engines.contains(gameKey); }
    int entryFee(const QString &gameKey) const;
};

} // namespace lumeno::server

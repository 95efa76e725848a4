#include "ServerContext.h"

#include "protocol/Codes.h"
#include "protocol/GameCatalogue.h"

namespace lumeno::server {

void Presence::join(int userId, const QString &activity, const QString &gameKey)
{
    QMutexLocker lock(&m_mutex);
    if (m_pipes[userId]++ == 0)
        ++m_total;
    m_activity[userId] = activity;
    if (!gameKey.isEmpty())
        ++m_perGame[gameKey];
}

void Presence::leave(int userId, const QString &gameKey)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_pipes.find(userId);
    if (it == m_pipes.end())
        return;
    if (--*it == 0) {
        m_pipes.erase(it);
        m_activity.remove(userId);
        --m_total;
    }
    if (!gameKey.isEmpty() && --m_perGame[gameKey] <= 0)
        m_perGame.remove(gameKey);
}

bool Presence::online(int userId) const
{
    QMutexLocker lock(&m_mutex);
    return m_pipes.contains(userId);
}

QString Presence::activity(int userId) const
{
    QMutexLocker lock(&m_mutex);
    return m_activity.value(userId);
}

QMap<QString, int> Presence::playersPerGame() const
{
    QMutexLocker lock(&m_mutex);
    QMap<QString, int> out;
    for (auto it = m_perGame.begin(); it != m_perGame.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

int Presence::total() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}

const QStringList &ServerContext::gameKeys()
{
    static const QStringList keys = GameCatalogue::keys();
    return keys;
}

const QMap<int, QString> &ServerContext::prepareCodes()
{
    static const QMap<int, QString> codes = [] {
        QMap<int, QString> out;
        for (const GameInfo &game : GameCatalogue::all())
            if (game.prepareCode != 0)
                out.insert(game.prepareCode, game.keyString());
        return out;
    }();
    return codes;
}

int ServerContext::entryFee(const QString &gameKey) const
{
    const GameInfo *game = GameCatalogue::byKey(gameKey);
    return game ? game->entryFee : -1;
}

} // namespace lumeno::server

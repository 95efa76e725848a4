#include "ServerContext.h"

#include "protocol/Codes.h"
#include "startup/Config.h"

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
    static const QStringList keys = { Config::GAME_NAME_BATTLE_BRAINS, Config::GAME_NAME_DOTS_AND_BOXES,
        Config::GAME_NAME_TAP_FAST, Config::GAME_NAME_QUIZWARS, Config::GAME_NAME_MENSCH,
        Config::GAME_NAME_CONNECT_4, Config::GAME_NAME_WORD_EATER };
    return keys;
}

const QMap<int, QString> &ServerContext::prepareCodes()
{
    static const QMap<int, QString> codes = {
        { Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER, Config::GAME_NAME_DOTS_AND_BOXES },
        { Codes::REQUEST_PREPARE_CONNECT_4_PLAYER, Config::GAME_NAME_CONNECT_4 },
        { Codes::REQUEST_PREPARE_TAP_FAST_PLAYER, Config::GAME_NAME_TAP_FAST },
        { Codes::REQUEST_PREPARE_BB_PLAYER, Config::GAME_NAME_BATTLE_BRAINS },
        { Codes::REQUEST_PREPARE_QW_PLAYER, Config::GAME_NAME_QUIZWARS },
        { Codes::REQUEST_PREPARE_MENSCH2_PLAYER, Config::GAME_NAME_MENSCH },
    };
    return codes;
}

int ServerContext::entryFee(const QString &gameKey) const
{
    if (gameKey == Config::GAME_NAME_WORD_EATER)
        return 0;
    return gameKeys().contains(gameKey) ? 1 : -1;
}

} // namespace lumeno::server

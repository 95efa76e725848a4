#pragma once
// The seats people hold in matches that are running, by account and game: a seat is held from
// the moment its match begins until the match is decided, also while a bot plays it for a
// person whose pipeline was lost. The handshake of a pipeline for a game in which the account
// holds a seat takes no entry fee (the match has the one paid for that seat), and the hub seats
// that pipeline back in its match. Thread-safe: the hub writes it, the store's threads read it
// during handshakes.

#include <QHash>
#include <QPair>
#include <QString>

#include <mutex>

namespace lumeno::server {

class MatchSeats
{
public:
    void hold(int userId, const QString &gameKey, int lobbyId);
    // Only the match that holds the seat lets it go.
    void release(int userId, const QString &gameKey, int lobbyId);
    // The lobby whose running match holds a seat of `userId` in the game; 0 when none.
    int lobbyOf(int userId, const QString &gameKey) const;
    // A game in which `userId` holds a seat in a running match; empty when none.
    QString gameOf(int userId) const;

private:
    mutable std::mutex m_mutex;
    QHash<QPair<int, QString>, int> m_lobbies;
    QMultiHash<int, QString> m_games; // the same seats by account
};

} // namespace lumeno::server

#pragma once
// The meeting point of every pipeline: it seats players in the lobbies of their game, runs the
// chat room, carries moderation to the players it concerns and draws the lotteries. Lives on
// the server's core thread; the I/O threads reach it with queued calls only.

#include "ServerTexts.h"
#include "hub/PipeInfo.h"
#include "protocol/DataClass.h"
#include "store/Store.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

namespace lumeno::server {

struct ServerContext;
class Lobby;

class Hub : public QObject
{
    Q_OBJECT
public:
    Hub(ServerContext &server, Store &store, QObject *parent = nullptr);
    ~Hub() override;

    // From the I/O threads (queued).
    void attach(const PipeInfo &info);
    void message(quint64 pipe, const QByteArray &body);
    void detached(quint64 pipe);

    // Moderation effects.
    void warn(int userId, const QString &text);
    void kick(int userId);
    void mute(int userId, qint64 until);

    // For the lobbies.
    void send(quint64 pipe, const QByteArray &body);
    void setKeepAlive(quint64 pipe, const QByteArray &body);
    void closePipe(quint64 pipe);
    bool muted(quint64 pipe) const;
    void toast(quint64 pipe, const QString &text);
    // A text of the table, in the language of the pipeline's handshake.
    void toast(quint64 pipe, Text text);
    // A bot account not seated in `exclude`; 0 when none is left.
    const AccountRow *pickBot(const QSet<int> &exclude);
    void lobbyGone(Lobby *lobby);
    Store &store() { return m_store; }
    ServerContext &server() { return m_server; }
    const PipeInfo *pipe(quint64 id) const;

    int lobbyCount() const { return int(m_lobbies.size()); }

private:
    struct Pipe
    {
        PipeInfo info;
        Lobby *lobby = nullptr;
        int seat = -1;
        bool chat = false;
    };

    void joinChat(Pipe &p);
    void chatMessage(Pipe &p, const QByteArray &body);
    void joinLobby(Pipe &p);
    DataClass baseFor(const Pipe &p) const;
    void checkLotteries();

    ServerContext &m_server;
    Store &m_store;
    QHash<quint64, Pipe> m_pipes;
    QMultiHash<int, quint64> m_byUser;
    QList<Lobby *> m_lobbies;
    QSet<quint64> m_chat;
    QList<AccountRow> m_bots;
    int m_nextLobbyId = 1;
    QTimer m_lotteryTimer;
};

} // namespace lumeno::server

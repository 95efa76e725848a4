#pragma once
// The meeting point of every pipeline: it seats players in the lobbies of their game, runs the
// chat room, carries moderation to the players it concerns and draws the lotteries. Lives on
// the server's core thread; the I/O threads reach it through post() only. Its database work
// goes to the writer queue, and what it sends is encoded once and handed to each I/O thread in
// one batch.
//
// Every join, leave and end costs O(1) or O(seats): per game the lobbies still gathering (in
// arrival order, each knowing its place), per lobby its seats, per pipeline its lobby's id.

#include "ServerTexts.h"
#include "hub/ChatLimiter.h"
#include "hub/PipeInfo.h"
#include "loop/TaskQueue.h"
#include "protocol/DataClass.h"
#include "store/Store.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <functional>
#include <list>

namespace lumeno::server {

struct ServerContext;
class Lobby;
class StoreWriter;

class Hub : public QObject
{
    Q_OBJECT
public:
    // `store` is read at start only (bots, recent chat); `writer` takes every later write.
    Hub(ServerContext &server, Store &store, StoreWriter &writer, QObject *parent = nullptr);
    ~Hub() override;

    // Thread-safe: runs `task` on the hub's thread.
    void post(std::function<void()> task) { m_tasks.post(std::move(task)); }

    // From the I/O threads (posted).
    void attach(const PipeInfo &info);
    void message(quint64 pipe, const QByteArray &body);
    void detached(quint64 pipe);

    // Moderation effects.
    void warn(int userId, const QString &text);
    void kick(int userId);
    void mute(int userId, qint64 until);

    // For the lobbies: bodies are encoded once here and framed once per call.
    void send(quint64 pipe, const QByteArray &body);
    void sendMany(const QVector<quint64> &pipes, const QByteArray &body);
    void setKeepAlive(quint64 pipe, const QByteArray &body);
    void closePipe(quint64 pipe);
    bool muted(quint64 pipe) const;
    // Whether the player of `pipe` may say one more line now; when not, the line is to be
    // dropped, and the first line of a run over the limit tells the player to slow down.
    bool chatAllowed(quint64 pipe);
    void toast(quint64 pipe, const QString &text);
    // A text of the table, in the language of the pipeline's handshake.
    void toast(quint64 pipe, Text text);
    // A bot account not seated in `exclude`; 0 when none is left.
    const AccountRow *pickBot(const QSet<int> &exclude);
    // A lobby tells the hub whether it still takes players.
    void lobbyOpenChanged(Lobby *lobby, bool open);
    void lobbyGone(Lobby *lobby);
    Lobby *lobby(int id) const { return m_lobbies.value(id); }
    // Database work, off this thread; `done` runs back on this thread with the job's result.
    void write(std::function<void(Store &)> job);
    void write(std::function<bool(Store &)> job, std::function<void(bool)> done);
    ServerContext &server() { return m_server; }
    // The name of the entry fee taken at a pipeline's handshake.
    FeeKey feeKey(quint64 pipe) const;
    // Gives a pipeline's entry fee back (the player left before the match began).
    void refundFee(quint64 pipe);
    const PipeInfo *pipe(quint64 id) const;

    int lobbyCount() const { return int(m_lobbies.size()); }
    int gatheringCount(const QString &gameKey) const;

private:
    struct Pipe
    {
        PipeInfo info;
        int lobbyId = 0;
        int seat = -1;
        bool chat = false;
    };

    void joinChat(Pipe &p);
    void chatMessage(Pipe &p, const QByteArray &body);
    void joinLobby(Pipe &p);
    DataClass baseFor(const Pipe &p) const;
    void checkLotteries();
    const QByteArray &historyFrame();

    ServerContext &m_server;
    StoreWriter &m_writer;
    TaskQueue m_tasks;
    QHash<quint64, Pipe> m_pipes;
    QMultiHash<int, quint64> m_byUser;
    QHash<int, Lobby *> m_lobbies;
    // Per game key, the lobbies that still take players, oldest first.
    QHash<QString, std::list<Lobby *>> m_gathering;
    QHash<Lobby *, std::list<Lobby *>::iterator> m_gatheringSlot;
    // The chat room's last lines, oldest first, and their encoded frame (rebuilt on change).
    QList<ChatRow> m_recentChat;
    QByteArray m_historyFrame;
    QList<AccountRow> m_bots;
    ChatLimiter m_chatLimit;
    int m_nextLobbyId = 1;
    QTimer m_lotteryTimer;
};

} // namespace lumeno::server

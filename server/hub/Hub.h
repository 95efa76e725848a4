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
#include "cluster/HubJob.h"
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
    // `readNs`: when the I/O thread read it, on the monotonic clock (only while pushes are traced).
    void message(quint64 pipe, const QByteArray &body, qint64 readNs = 0);
    void detached(quint64 pipe);

    // Moderation effects.
    void warn(int userId, const QString &text);
    void kick(int userId);
    void mute(int userId, qint64 until);

    // For the lobbies: bodies are encoded once here and framed once per call.
    void send(quint64 pipe, const QByteArray &body);
    void sendMany(const QVector<quint64> &pipes, const QByteArray &body);
    // Several bodies to one pipeline, in order, handed to its thread at once.
    void sendBatch(quint64 pipe, const QList<QByteArray> &bodies);
    // The match of `gameKey` that `userId` left ended without them: their next pipeline for
    // the game hears so (for a while).
    void noteMatchOver(int userId, const QString &gameKey);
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
    // The name of the entry fee taken at a pipeline's handshake: on the node that holds its
    // socket, under that node's pipeline id (a pipeline carried here keeps its own node's).
    FeeKey feeKey(const PipeInfo &info) const;
    // Gives an entry fee back (the player left before the match began, or it never ended).
    void refundFee(const FeeKey &key);
    const PipeInfo *pipe(quint64 id) const;

    // Hands what the games keep in the store (ServerOptions::keptData) to the writer.
    void saveKeptData();

    int lobbyCount() const { return int(m_lobbies.size()); }
    int gatheringCount(const QString &gameKey) const;

    // A hub of several nodes; called by the cluster link on this thread.
    struct PresenceEntry
    {
        int userId = 0;
        int pipes = 0;
        QString activity;
        QString gameKey;
    };
    // The players on this node's own pipelines, for another node that (re)joins the hub.
    QList<PresenceEntry> ownPresence() const;
    // On the node that hosts the match: a pipeline of another node, its messages, its end.
    void carriedAttach(const PipeInfo &info);
    void carriedMessage(const QString &node, quint64 originPipe, const QByteArray &body);
    void carriedDetached(const QString &node, quint64 originPipe);
    // On the node that holds the sockets: what the match's node sends them besides their
    // frames (which ClusterLink hands to the I/O threads itself).
    void deliverKeepAlive(quint64 pipe, const QByteArray &frame);
    void deliverClose(quint64 pipe);
    void remoteChat(const ChatRow &row, const QByteArray &frame);
    enum class Moderation { Warn = 1, Kick, Mute };
    void applyModeration(int action, int userId, const QString &text, qint64 until);
    // `node` left the hub: this node's pipelines whose match it hosted are dropped (their
    // players come back to the menu), and its pipelines carried here are taken over by bots.
    void nodeGone(const QString &node);
    int carriedCount() const { return int(m_carried.size()); }

private:
    struct Pipe
    {
        PipeInfo info;
        int lobbyId = 0;
        int seat = -1;
        bool chat = false;
        // Not seated yet (its rating is being read, or the node that hosts its match looked
        // up), and what it said meanwhile.
        bool placing = false;
        QList<QByteArray> early;
        // The node that hosts its match, when that is another node; the entry fee it paid here.
        QString host;
        int carriedFee = 0;
    };

    // The trace that follows a frame sent to the pipeline (PushTrace.h), less its moment of writing.
    QByteArray traceHead(const Pipe &p) const;

    void joinChat(Pipe &p);
    void chatMessage(Pipe &p, const QByteArray &body);
    void joinLobby(Pipe &p);
    // Seats the pipeline back in the running match that holds its account's seat; false when
    // the match holds none any more.
    bool backToMatch(Pipe &p, Lobby &lobby);
    // A pipeline whose handshake took no fee for a seat held in a match that has ended since:
    // the new match is paid for first, or the pipeline is refused for want of cups.
    void payThenJoin(Pipe &p);
    // Older pipelines of the same account for the same game that have not reached a running
    // match are closed: the newer pipeline wins.
    void closeOlderPipes(const Pipe &p);
    bool takeMatchOverNote(int userId, const QString &gameKey);
    // Seats the player here, or first asks which node gathers its game.
    void place(Pipe &p);
    void placed(quint64 pipe, const QString &host);
    void presenceJoin(const Pipe &p, const QString &activity, const QString &gameKey);
    void presenceLeave(const Pipe &p, const QString &gameKey);
    void localWarn(int userId, const QString &text);
    void localKick(int userId);
    void localMute(int userId, qint64 until);
    DataClass baseFor(const Pipe &p) const;
    // The running lottery is drawn by a timer armed for its own finish time; after the draw the
    // timer is armed again for the next lottery.
    void scheduleDraw(qint64 finishTime);
    void drawWhenDue();
    void pruneScores();
    // Lobbies of one game that gather apart come together as their rating windows widen: the
    // people of a lobby still waiting for people move to an older one whose window now takes
    // them, as it would take them arriving now.
    void matchWaitingLobbies();
    const QByteArray &historyFrame();

    ServerContext &m_server;
    StoreWriter &m_writer;
    TaskQueue m_tasks;
    QHash<quint64, Pipe> m_pipes;
    // Pipelines carried here from other nodes: (node, its pipeline id) -> the id here.
    QHash<QPair<QString, quint64>, quint64> m_carried;
    QMultiHash<int, quint64> m_byUser;
    QHash<int, Lobby *> m_lobbies;
    qint64 m_handlingReadNs = 0; // the read moment of the message being handled (traced pushes)
    // Per game key, the lobbies that still take players, oldest first.
    QHash<QString, std::list<Lobby *>> m_gathering;
    QHash<Lobby *, std::list<Lobby *>::iterator> m_gatheringSlot;
    // The chat room's last lines, oldest first, and their encoded frame (rebuilt on change).
    QList<ChatRow> m_recentChat;
    QByteArray m_historyFrame;
    QList<AccountRow> m_bots;
    // Accounts whose match ended after they left it, until when their next pipeline for the
    // game hears so.
    QHash<QPair<int, QString>, qint64> m_matchOver;
    ChatLimiter m_chatLimit;
    int m_nextLobbyId = 1;
    QTimer m_drawTimer;
    QTimer m_pruneTimer; // score events older than the longest leaderboard go
    QTimer m_matchTimer; // gathering lobbies looked at again while their windows widen
    HubJob m_pruneJob; // once an hour across the hub
    QTimer m_keepTimer; // what the games keep goes to the store every minute
};

} // namespace lumeno::server

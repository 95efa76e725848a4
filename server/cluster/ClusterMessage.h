#pragma once
// What the nodes of a hub say to each other over Redis channels: one small binary record per
// message (a version byte, the kind, the sender and its start time, then lists of pipeline
// ids, numbers and texts, and a body), whose meaning per kind is written beside the kind.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumeno::server {

struct ClusterMessage
{
    enum Kind : quint8 {
        // To the node that hosts a match. pipes {origin pipe}; numbers {user, score, prepare
        // code, cups paid, muted until}; texts {gamer tag, title, language, game key, rating,
        // rating deviation, rating volatility}.
        Attach = 1,
        // pipes {origin pipe}; body: one message from that pipeline.
        FromPipe,
        // pipes {origin pipe}: the pipeline has gone.
        Detach,
        // To the node that holds the sockets. pipes: its pipelines; body: one whole frame.
        ToPipes,
        KeepAlive,
        Close,
        // To every node. numbers {owner, time}; texts {owner name, line}; body: the frame.
        Chat,
        // numbers {user, +1 or -1}; texts {activity, game key}.
        Presence,
        // A node (re)joined the hub: numbers and texts as in a snapshot of its presence.
        Hello,
        // To one node: the sender's presence, numbers {user, pipelines}... texts {activity, game}...
        Snapshot,
        // numbers {signed in}; texts {gamer tag}; body: the remote address.
        SignIn,
        // numbers {action, user, until}; texts {text}.
        Moderation,
    };

    Kind kind = Attach;
    QString from;
    qint64 started = 0; // the sender's start time: a node that restarts is a new instance
    QList<quint64> pipes;
    QList<qint64> numbers;
    QStringList texts;
    QByteArray body;

    QByteArray encode() const;
    static std::optional<ClusterMessage> decode(const QByteArray &bytes);
};

} // namespace lumeno::server

#pragma once
// A thread that listens on a fixed set of Redis channels and hands every message to a
// callback on that thread. A lost connection is opened again (with a growing pause, at most a
// second) and the channels subscribed anew; `onSubscribed` runs after every subscription, so
// the owner can ask the others for what it may have missed while Redis was away.

#include "redis/RedisConnection.h"

#include <QByteArrayList>

#include <atomic>
#include <functional>
#include <thread>

namespace lumeno::server {

class RedisSubscriber
{
public:
    using Handler = std::function<void(const QByteArray &channel, const QByteArray &payload)>;

    RedisSubscriber(const QString &host, quint16 port, QByteArrayList channels, Handler onMessage,
        std::function<void()> onSubscribed);
    ~RedisSubscriber();
    RedisSubscriber(const RedisSubscriber &) = delete;
    RedisSubscriber &operator=(const RedisSubscriber &) = delete;

    void start();
    void stop();
    bool subscribed() const { return m_subscribed.load(); }

private:
    void run();

    QString m_host;
    quint16 m_port;
    QByteArrayList m_channels;
    Handler m_onMessage;
    std::function<void()> m_onSubscribed;
    std::thread m_thread;
    int m_wake[2] = { -1, -1 };
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_subscribed { false };
};

} // namespace lumeno::server

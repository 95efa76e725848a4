/*
 * Keeps one thread subscribed to the channels. run() connects, subscribes and waits in poll() on
 * both the Redis socket and a pipe; stop() sets a flag and writes to the pipe, which ends the wait
 * at once. A lost connection leads back to the outer loop. Both callbacks run on this thread, so
 * neither may call stop(), which would join the thread from within itself.
 */
#include "redis/RedisSubscriber.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace lumeno::server {

RedisSubscriber::RedisSubscriber(const QString &host, quint16 port, QByteArrayList channels,
    Handler onMessage, std::function<void()> onSubscribed)
    : m_host(host)
    , m_port(port)
    , m_channels(std::move(channels))
    , m_onMessage(std::move(onMessage))
    , m_onSubscribed(std::move(onSubscribed))
{
    // poll() ignores a negative descriptor, so without a pipe a stop is noticed only when a wait
    // times out.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
}

RedisSubscriber::~RedisSubscriber()
{
    stop();
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void RedisSubscriber::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void RedisSubscriber::stop()
{
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    // The byte is never read, so the pipe stays readable and later waits also return at once.
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
    m_thread.join();
}

void RedisSubscriber::run()
{
    RedisConnection redis(m_host, m_port);
    int pauseMs = 50;
    // Waits on the wake-up pipe only: true when the subscriber is being stopped.
    auto pause = [this](int ms) {
        pollfd p { m_wake[0], POLLIN, 0 };
        ::poll(&p, 1, ms);
        return m_stopping.load();
    };
    while (!m_stopping) {
        if (!redis.ensure()) {
            if (pause(pauseMs))
                return;
            // Successive failures wait 50, 100, 200, 400, 800 and then 1000 ms.
            pauseMs = qMin(1000, pauseMs * 2);
            continue;
        }
        RedisCommand subscribe { QByteArrayLiteral("SUBSCRIBE") };
        subscribe.append(m_channels);
        if (!redis.append(subscribe) || !redis.flush())
            continue;
        int confirmations = 0;
        bool alive = true;
        while (alive && !m_stopping) {
            pollfd p[2] = { { redis.fd(), POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
            // A signal can interrupt poll(); the loop then checks its conditions and waits again.
            if (::poll(p, 2, 1000) < 0)
                continue;
            if (p[1].revents)
                break;
            if (!p[0].revents)
                continue;
            if (!redis.readAvailable()) {
                alive = false;
                break;
            }
            RedisReply r;
            // One read can bring several messages, and poll() does not report those already
            // buffered, so all are taken now.
            while (redis.takeReply(r)) {
                if (r.type != RedisReply::Array || r.elements.size() < 3)
                    continue;
                const QByteArray &kind = r.elements[0].string;
                if (kind == "message") {
                    m_onMessage(r.elements[1].string, r.elements[2].string);
                } else if (kind == "subscribe" && ++confirmations == m_channels.size()) {
                    // Redis confirms each channel separately: with three channels, only the third
                    // confirmation gets here.
                    pauseMs = 50;
                    m_subscribed = true;
                    if (m_onSubscribed)
                        m_onSubscribed();
                }
            }
            // takeReply() also returns false when it has dropped a broken connection.
            if (!redis.connected())
                alive = false;
        }
        m_subscribed = false;
        redis.drop();
    }
}

} // namespace lumeno::server

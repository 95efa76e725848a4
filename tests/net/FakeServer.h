#pragma once
// A scriptable server on 127.0.0.1 with an ephemeral port, for the network tests. Every
// accepted connection runs the test's handler on its own thread with blocking helpers for
// frames and HTTP; the server stops by itself when it goes out of scope (live connections are
// shut down, threads joined).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lumeno::test {

struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    QByteArray contentType;
    QByteArray body;
};

class FakeConnection
{
public:
    explicit FakeConnection(int fd)
        : m_fd(fd)
    {
    }
    ~FakeConnection();

    // Up to count bytes: fewer when the peer closed or timeoutMs passed without data.
    QByteArray read(qint64 count, int timeoutMs);
    // One frame's body, or no value when the peer closed or went silent first.
    std::optional<QByteArray> readFrame(int timeoutMs = 5000);
    // Reads frames until the peer closes (or the server stops), keeping them for frames().
    void readFramesUntilClosed(int timeoutMs = 30000);
    QList<QByteArray> frames() const;

    std::optional<HttpRequest> readHttpRequest(int timeoutMs = 5000);
    // Sends the response; with splitAt > 0 the body goes out in two writes at that offset.
    bool writeHttpResponse(int status, const QByteArray &body, qint64 splitAt = -1);

    bool write(const QByteArray &bytes);
    bool writeFrame(const QByteArray &body);
    // True when the peer closed within timeoutMs (bytes that arrive meanwhile are dropped).
    bool waitForPeerClose(int timeoutMs);
    void shutdown();

private:
    bool fill(QDeadlineTimer deadline);

    int m_fd;
    QByteArray m_buffered;
    mutable std::mutex m_framesMutex;
    QList<QByteArray> m_frames;
};

class FakeServer
{
public:
    using Handler = std::function<void(FakeConnection &)>;

    explicit FakeServer(Handler handler);
    ~FakeServer();
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    quint16 port() const { return m_port; }
    int accepted() const { return m_accepted.load(); }
    // The connection accepted n-th (from 0), once it exists; null after waitMs.
    std::shared_ptr<FakeConnection> connection(int n, int waitMs = 5000);

    // A port on which nothing listens (taken from the system and released at once).
    static quint16 closedPort();

private:
    void acceptLoop();

    Handler m_handler;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_accepted { 0 };
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<FakeConnection>> m_connections;
    std::vector<std::thread> m_workers;
};

// A server that never answers a connect: it listens on 127.0.0.1 but never accepts, and its
// queue of waiting connections is full, so a connect to port() waits until its own timeout.
class UnansweredServer
{
public:
    UnansweredServer();
    ~UnansweredServer();
    UnansweredServer(const UnansweredServer &) = delete;
    UnansweredServer &operator=(const UnansweredServer &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::vector<int> m_fillers;
};

// Sets up a frame body of exactly `size` bytes that decodes as an envelope with the response.
QByteArray paddedEnvelope(int response, qint64 size);

} // namespace lumeno::test

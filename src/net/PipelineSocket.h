#pragma once
// The pipeline's TCP connection. One reader thread blocks on it while other threads write and
// the main thread may close it at any moment, so it sits on a plain non-blocking descriptor
// with poll() timeouts rather than on a QTcpSocket (which belongs to one thread): shutdown()
// wakes a blocked reader or writer at once, and the descriptor is released only when the
// last holder lets go.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace lumeno::net {

class PipelineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PipelineSocket
{
public:
    // Connects within timeoutMs, with no delay on sends; raises PipelineError("Failed to connect.").
    // With a cancel flag, a wait for the connection ends soon after the flag is set and raises
    // PipelineError("connect cancelled") (a host name lookup in progress still runs to its end).
    static std::shared_ptr<PipelineSocket> connectTo(
        const QString &host, int port, int timeoutMs, const std::atomic<bool> *cancelled = nullptr);
    ~PipelineSocket();
    PipelineSocket(const PipelineSocket &) = delete;
    PipelineSocket &operator=(const PipelineSocket &) = delete;

    // Sends every byte; false when the connection failed, was shut down or stayed blocked for timeoutMs.
    bool sendAll(const char *data, qint64 size, int timeoutMs);
    // Receives what is there (at least one byte, at most max); 0 when the peer closed or the
    // connection was shut down. Raises PipelineError("read timeout") after timeoutMs of silence
    // and PipelineError on a socket error.
    qint64 receiveSome(char *out, qint64 max, int timeoutMs);

    // Ends both directions; blocked calls return at once. Safe from any thread, more than once.
    void shutdown();

private:
    explicit PipelineSocket(int fd)
        : m_fd(fd)
    {
    }
    int m_fd;
    std::atomic<bool> m_shutdown { false };
};

} // namespace lumeno::net

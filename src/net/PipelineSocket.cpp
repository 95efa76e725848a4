/*
 * Opens a TCP connection and moves raw bytes over it with blocking calls built on a non-blocking
 * descriptor: try the system call, poll when it would block, try again. connectTo tries the host's
 * addresses in turn and wraps the connected descriptor in a shared object. shutdown sets a flag
 * and ends the connection, which wakes waiting senders and receivers, while the destructor closes
 * the descriptor.
 */
#include "net/PipelineSocket.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumeno::net {

namespace {

// Waits for the events on fd; false on timeout. Interrupted waits continue with what is left.
bool waitFor(int fd, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd p { fd, events, 0 };
        const qint64 left = deadline.remainingTime();
        // A deadline that never expires has -1 ms remaining, which poll also takes as no limit.
        const int rc = ::poll(&p, 1, left < 0 ? -1 : static_cast<int>(left));
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
        if (errno != EINTR)
            return true; // let the following call report the error
    }
}

// How often a wait for a connection looks at its cancel flag.
constexpr qint64 kCancelCheckMs = 20;

// Waits for the connection on fd; false on timeout or when cancelled.
bool waitForConnection(int fd, QDeadlineTimer deadline, const std::atomic<bool> *cancelled)
{
    if (!cancelled)
        return waitFor(fd, POLLOUT, deadline);
    for (;;) {
        if (cancelled->load())
            return false;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        // Short slices keep the flag fresh: with 50 ms left the waits are about 20, 20 and 10 ms,
        // and the flag is read before each.
        const qint64 slice = left < 0 ? kCancelCheckMs : std::min(left, kCancelCheckMs);
        if (waitFor(fd, POLLOUT, QDeadlineTimer(slice)))
            return true;
    }
}

int connectOne(const addrinfo *ai, QDeadlineTimer deadline, const std::atomic<bool> *cancelled)
{
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0)
        return fd;
    // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
    if (errno == EINPROGRESS && waitForConnection(fd, deadline, cancelled)) {
        int error = 0;
        socklen_t len = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}

} // namespace

std::shared_ptr<PipelineSocket> PipelineSocket::connectTo(
    const QString &host, int port, int timeoutMs, const std::atomic<bool> *cancelled)
{
    // One deadline spans all addresses: of 5000 ms, 3000 spent on the first leave 2000 for the
    // others.
    const QDeadlineTimer deadline(timeoutMs);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || !found)
        throw PipelineError("Failed to connect.");
    const auto isCancelled = [cancelled] { return cancelled && cancelled->load(); };
    int fd = -1;
    for (const addrinfo *ai = found; ai && fd < 0 && !deadline.hasExpired() && !isCancelled();
         ai = ai->ai_next)
        fd = connectOne(ai, deadline, cancelled);
    ::freeaddrinfo(found);
    // The flag may be set just after a connection succeeds; no object owns the descriptor yet, so
    // it is closed here.
    if (fd >= 0 && isCancelled()) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        throw PipelineError(isCancelled() ? "connect cancelled" : "Failed to connect.");
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return std::shared_ptr<PipelineSocket>(new PipelineSocket(fd));
}

PipelineSocket::~PipelineSocket()
{
    ::close(m_fd);
}

// The timeout bounds each stall, not the whole call. A false result may come after part of the
// data has already gone out.
bool PipelineSocket::sendAll(const char *data, qint64 size, int timeoutMs)
{
    while (size > 0) {
        if (m_shutdown.load())
            return false;
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t n = ::send(m_fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(m_fd, POLLOUT, QDeadlineTimer(timeoutMs)))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

qint64 PipelineSocket::receiveSome(char *out, qint64 max, int timeoutMs)
{
    // Set once, so retries do not extend the wait.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (m_shutdown.load())
            return 0;
        const ssize_t n = ::recv(m_fd, out, static_cast<size_t>(max), 0);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw PipelineError("connection error");
        if (!waitFor(m_fd, POLLIN, deadline))
            throw PipelineError("read timeout");
    }
}

void PipelineSocket::shutdown()
{
    // The descriptor stays open because another thread may still be using it; once closed, its
    // number could be given to an unrelated file. The flag is set first so that a woken thread
    // sees it.
    if (!m_shutdown.exchange(true))
        ::shutdown(m_fd, SHUT_RDWR);
}

} // namespace lumeno::net

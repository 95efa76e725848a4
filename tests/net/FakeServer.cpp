/*
 * Plays the server side of network exchanges over real loopback sockets, so a test can script what
 * the peer does. An accept thread polls the listening socket, wraps each accepted descriptor in a
 * shared connection and starts a worker that runs the handler on it. Reads go through a buffer per
 * connection, so the frame and HTTP readers can take exact amounts while surplus bytes wait for
 * the next call. Teardown has a fixed order: stop accepting, shut the sockets down, then join the
 * workers.
 */
#include "FakeServer.h"

#include "protocol/Frame.h"

#include <QDeadlineTimer>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumeno::test {

namespace {
bool waitReadable(int fd, QDeadlineTimer deadline)
{
    // A signal can interrupt poll, so the wait restarts with the time still left. A hang-up also
    // counts as readable; the recv that follows tells data from a close.
    for (;;) {
        pollfd p { fd, POLLIN, 0 };
        const qint64 left = deadline.remainingTime();
        const int rc = ::poll(&p, 1, left < 0 ? -1 : static_cast<int>(left));
        if (rc >= 0)
            return rc > 0;
        if (errno != EINTR)
            return false;
    }
}

int listenOnLoopback(quint16 &port, int backlog = 64)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back for the caller.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(fd, backlog);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}
} // namespace

FakeConnection::~FakeConnection()
{
    ::close(m_fd);
}

bool FakeConnection::fill(QDeadlineTimer deadline)
{
    if (!waitReadable(m_fd, deadline))
        return false;
    char chunk[65536];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    m_buffered.append(chunk, n);
    return true;
}

QByteArray FakeConnection::read(qint64 count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // One deadline covers all the fills, so a peer that trickles bytes can't extend the wait.
    // Bytes beyond count stay in m_buffered for the next call.
    while (m_buffered.size() < count && fill(deadline)) { }
    const QByteArray out = m_buffered.left(count);
    m_buffered.remove(0, out.size());
    return out;
}

std::optional<QByteArray> FakeConnection::readFrame(int timeoutMs)
{
    const QByteArray prefix = read(frame::kPrefixSize, timeoutMs);
    if (prefix.size() < frame::kPrefixSize)
        return std::nullopt;
    const auto length = frame::decodePrefix(prefix.constData());
    if (!length)
        return std::nullopt;
    // Prefix and body each get the full timeoutMs, so one frame can take up to twice that long.
    const QByteArray body = read(*length, timeoutMs);
    if (body.size() < static_cast<qsizetype>(*length))
        return std::nullopt;
    return body;
}

void FakeConnection::readFramesUntilClosed(int timeoutMs)
{
    while (std::optional<QByteArray> body = readFrame(timeoutMs)) {
        // The lock covers the append but not the blocking read, so the test thread can call
        // frames() meanwhile.
        std::lock_guard lock(m_framesMutex);
        m_frames.append(*body);
    }
}

QList<QByteArray> FakeConnection::frames() const
{
    std::lock_guard lock(m_framesMutex);
    return m_frames;
}

std::optional<HttpRequest> FakeConnection::readHttpRequest(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_buffered.contains("\r\n\r\n")) {
        if (!fill(deadline))
            return std::nullopt;
    }
    const qsizetype end = m_buffered.indexOf("\r\n\r\n");
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() removes.
    // "POST /v1/ HTTP/1.1" gives the method POST and the path /v1/.
    const QList<QByteArray> lines = m_buffered.left(end).split('\n');
    m_buffered.remove(0, end + 4);
    HttpRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    qint64 length = 0;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "content-type")
            request.contentType = value;
    }
    // The body shares the header's deadline. With no time left, body bytes that are already
    // buffered are still returned.
    request.body = read(length, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
    return request;
}

bool FakeConnection::writeHttpResponse(int status, const QByteArray &body, qint64 splitAt)
{
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error")
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n";
    if (splitAt <= 0)
        return write(head + body);
    if (!write(head + body.left(splitAt)))
        return false;
    // The pause makes it likely that the client gets the parts in separate reads. Content-Length
    // has already announced the whole body.
    QThread::msleep(20);
    return write(body.mid(splitAt));
}

bool FakeConnection::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // send may take only some of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns
        // a closed peer into an error return instead of a SIGPIPE, which would end the test
        // process.
        const ssize_t n
            = ::send(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool FakeConnection::writeFrame(const QByteArray &body)
{
    return write(frame::encode(body));
}

bool FakeConnection::waitForPeerClose(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (!waitReadable(m_fd, deadline))
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return true;
    }
}

// Wakes reads blocked on the socket but leaves the descriptor open until the destructor, so its
// number can't be reused while another thread still works with it.
void FakeConnection::shutdown()
{
    ::shutdown(m_fd, SHUT_RDWR);
}

FakeServer::FakeServer(Handler handler)
    : m_handler(std::move(handler))
{
    m_listenFd = listenOnLoopback(m_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

FakeServer::~FakeServer()
{
    // Once the accept thread is joined, no connection or worker can be added. The shutdown then
    // unblocks handlers that wait in a read, and the joins run without m_mutex because a handler
    // may be waiting for it in connection().
    m_stop.store(true);
    m_acceptThread.join();
    {
        std::lock_guard lock(m_mutex);
        for (auto &c : m_connections)
            c->shutdown();
    }
    for (auto &w : m_workers)
        w.join();
    ::close(m_listenFd);
}

void FakeServer::acceptLoop()
{
    while (!m_stop.load()) {
        // The short wait lets the loop notice m_stop within about 20 ms.
        if (!waitReadable(m_listenFd, QDeadlineTimer(20)))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto connection = std::make_shared<FakeConnection>(fd);
        std::lock_guard lock(m_mutex);
        m_connections.push_back(connection);
        ++m_accepted;
        // The worker shuts the socket down itself when the handler returns: m_connections still
        // holds the object, so its destructor would not close it yet.
        m_workers.emplace_back([this, connection] {
            m_handler(*connection);
            connection->shutdown();
        });
    }
}

std::shared_ptr<FakeConnection> FakeServer::connection(int n, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    do {
        {
            std::lock_guard lock(m_mutex);
            if (n < static_cast<int>(m_connections.size()))
                return m_connections[static_cast<std::size_t>(n)];
        }
        QThread::msleep(1);
    } while (!deadline.hasExpired());
    return nullptr;
}

quint16 FakeServer::closedPort()
{
    quint16 port = 0;
    const int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}

UnansweredServer::UnansweredServer()
{
    // With a backlog of 0 the queue holds one connection; once it is full the kernel drops new
    // connection requests, and the client's connect keeps retrying until its own timeout.
    m_listenFd = listenOnLoopback(m_port, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(m_port);
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        m_fillers.push_back(fd);
        ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        // A connect that completes makes the socket writable; no event within 100 ms means the
        // kernel left it pending.
        pollfd p { fd, POLLOUT, 0 };
        if (::poll(&p, 1, 100) == 0)
            break; // this one hangs too: the queue is full
    }
}

UnansweredServer::~UnansweredServer()
{
    for (const int fd : m_fillers)
        ::close(fd);
    ::close(m_listenFd);
}

QByteArray paddedEnvelope(int response, qint64 size)
{
    // For response 100 the head has 27 bytes and the tail 2, so size 64 gets 35 filler bytes. The
    // size must be at least head plus tail, here 29, or the result is longer than asked.
    const QByteArray head = "{\"response\":" + QByteArray::number(response) + ",\"message\":\"";
    const QByteArray tail = "\"}";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

} // namespace lumeno::test

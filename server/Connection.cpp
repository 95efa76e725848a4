#include "Connection.h"

#include "IoWorker.h"
#include "Logging.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace lumeno::server {

namespace {
constexpr qsizetype kReadPerPass = 256 * 1024; // then the other connections get their turn
constexpr int kMaxIov = 64;
} // namespace

Connection::Connection(IoWorker &worker, int fd, const QByteArray &peer)
    : m_worker(worker)
    , m_fd(fd)
    , m_peer(peer)
{
    worker.dispatcher()->watch(m_fd, EPOLLIN | EPOLLRDHUP, this);
}

Connection::~Connection()
{
    if (m_fd >= 0) {
        m_worker.dispatcher()->unwatch(m_fd);
        ::close(m_fd);
        m_worker.server().limits.release(m_peer);
    }
    if (m_accounted > 0)
        m_worker.server().pendingInputBytes.fetch_sub(m_accounted, std::memory_order_relaxed);
}

void Connection::ioReady(std::uint32_t events)
{
    if (gone())
        return;
    if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) {
        flush();
        if (gone())
            return;
    }
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        readAvailable();
}

void Connection::readAvailable()
{
    // Reads go through the thread's scratch buffer, so an idle connection holds no buffer.
    char *scratch = m_worker.scratch();
    qsizetype taken = 0;
    bool closed = false;
    while (taken < kReadPerPass) {
        const ssize_t n = ::recv(m_fd, scratch, size_t(IoWorker::kScratchSize), 0);
        if (n > 0) {
            taken += n;
            if (!m_ignoreInput)
                m_in.append(scratch, n);
            if (n < IoWorker::kScratchSize)
                break;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            closed = true;
        break;
    }
    if (taken > 0 && !m_ignoreInput) {
        onInput();
        if (gone())
            return;
        if (m_inPos >= m_in.size()) {
            m_in.clear();
        } else if (m_inPos > 0) {
            m_in.remove(0, m_inPos);
        }
        m_inPos = 0;
        accountInput();
        if (gone())
            return;
    }
    if (closed)
        abort();
}

void Connection::accountInput()
{
    const qint64 now = m_in.size();
    const qint64 delta = now - m_accounted;
    if (delta == 0)
        return;
    m_accounted = now;
    const qint64 total
        = m_worker.server().pendingInputBytes.fetch_add(delta, std::memory_order_relaxed) + delta;
    if (delta > 0 && total > m_worker.server().options.maxPendingInputBytes) {
        qCInfo(lcServer) << "input budget spent: closing a connection with an unfinished frame";
        abort();
    }
}

bool Connection::write(const QByteArray &bytes)
{
    if (gone() || bytes.isEmpty())
        return !gone();
    if (m_out.empty()) {
        const ssize_t n = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == bytes.size())
            return true;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            abort();
            return false;
        }
        m_out.push_back(bytes);
        m_outPos = qMax<qsizetype>(0, n);
        m_queued = bytes.size() - m_outPos;
    } else {
        m_out.push_back(bytes);
        m_queued += bytes.size();
    }
    if (m_queued > m_worker.server().options.maxQueuedBytes) {
        // A peer that does not read would make the server hold its messages without end.
        qCInfo(lcServer) << "dropping a slow connection";
        abort();
        return false;
    }
    updateWatch();
    return true;
}

void Connection::flush()
{
    while (!m_out.empty()) {
        iovec iov[kMaxIov];
        int count = 0;
        for (auto it = m_out.begin(); it != m_out.end() && count < kMaxIov; ++it, ++count) {
            const qsizetype skip = count == 0 ? m_outPos : 0;
            iov[count].iov_base = const_cast<char *>(it->constData() + skip);
            iov[count].iov_len = size_t(it->size() - skip);
        }
        msghdr msg {};
        msg.msg_iov = iov;
        msg.msg_iovlen = size_t(count);
        ssize_t n = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                break;
            abort();
            return;
        }
        m_queued -= n;
        while (n > 0 && !m_out.empty()) {
            const qsizetype left = m_out.front().size() - m_outPos;
            if (n >= left) {
                n -= left;
                m_out.pop_front();
                m_outPos = 0;
            } else {
                m_outPos += n;
                n = 0;
            }
        }
    }
    if (m_out.empty() && m_closeAfterWrite) {
        abort();
        return;
    }
    updateWatch();
}

void Connection::updateWatch()
{
    const bool want = !m_out.empty();
    if (want == m_watchingOut || gone())
        return;
    m_watchingOut = want;
    m_worker.dispatcher()->watch(m_fd, EPOLLIN | EPOLLRDHUP | (want ? EPOLLOUT : 0u), this);
}

void Connection::closeAfterWrite()
{
    if (gone())
        return;
    m_closeAfterWrite = true;
    ignoreInput();
    if (m_out.empty())
        abort();
}

void Connection::abort()
{
    if (gone())
        return;
    m_worker.dispatcher()->unwatch(m_fd);
    ::close(m_fd);
    m_fd = -1;
    m_worker.server().limits.release(m_peer);
    m_out.clear();
    m_queued = 0;
    onClosed();
    m_worker.retire(this);
}

} // namespace lumeno::server

#include "Connection.h"

#include "IoWorker.h"
#include "Logging.h"
#include "ProxyHeader.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace lumeno::server {

namespace {
constexpr qsizetype kReadPerPass = 256 * 1024; // then the other connections get their turn
constexpr int kMaxIov = 64;
constexpr qsizetype kMinInput = 4096;
constexpr qsizetype kSmallInput = 64 * 1024;
} // namespace

Connection::Connection(IoWorker &worker, int fd, const QByteArray &peer)
    : m_worker(worker)
    , m_fd(fd)
    , m_peer(peer)
{
    m_watchMask = EPOLLIN | EPOLLRDHUP;
    worker.dispatcher()->watch(m_fd, m_watchMask, this);
}

Connection::~Connection()
{
    if (m_fd >= 0) {
        m_worker.dispatcher()->unwatch(m_fd);
        ::close(m_fd);
        releaseLimits();
    }
    if (m_accounted > 0) {
        m_worker.server().pendingInputBytes.fetch_sub(m_accounted, std::memory_order_relaxed);
        m_worker.released(m_accounted);
    }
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
    if (m_peerFinished) {
        // Only the answer is awaited; a peer that is now gone altogether ends the wait.
        if (events & (EPOLLHUP | EPOLLERR))
            abort();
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
    bool finished = false; // the peer has sent all it will send
    bool closed = false;
    while (taken < kReadPerPass) {
        const ssize_t n = ::recv(m_fd, scratch, size_t(IoWorker::kScratchSize), 0);
        if (n > 0) {
            taken += n;
            if (!m_ignoreInput) {
                if (!reserveInput(n))
                    return;
                m_in.append(scratch, n);
            }
            if (n < IoWorker::kScratchSize)
                break;
            continue;
        }
        if (n == 0)
            finished = true;
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            closed = true;
        break;
    }
    if (taken > 0 && !m_ignoreInput) {
        if (m_proxyStep != ProxyStep::None && !readProxyHeader()) {
            if (!gone() && (closed || finished))
                abort(); // gone before its header was whole
            return;
        }
        if (inputSize() > 0)
            onInput();
        if (gone())
            return;
        if (m_inPos > 0)
            m_in.remove(0, m_inPos);
        m_inPos = 0;
        shrinkInput();
    }
    if (finished && awaitingAnswer()) {
        // A peer that shut its sending side after its request still reads the answer being
        // made; nothing more is read from it.
        m_peerFinished = true;
        updateWatch();
        return;
    }
    if (closed || finished)
        abort();
}

bool Connection::readProxyHeader()
{
    const char *data = inputData();
    const qsizetype size = inputSize();
    if (m_proxyStep == ProxyStep::Refuse) {
        if (!ProxyHeader::mayBegin(data, size)) {
            m_proxyStep = ProxyStep::None;
            return true;
        }
        if (!ProxyHeader::begins(data, size))
            return false; // a signature's first bytes: the rest decides
        qCInfo(lcServer) << "refused a proxy header from an address that is not a trusted proxy";
        abort();
        return false;
    }
    const ProxyHeader header = ProxyHeader::parse(data, size);
    if (header.status == ProxyHeader::Status::Incomplete)
        return false;
    if (header.status == ProxyHeader::Status::Invalid) {
        qCWarning(lcServer) << "closed a connection from a trusted proxy without a valid proxy header";
        abort();
        return false;
    }
    consume(header.length);
    m_proxyStep = ProxyStep::None;
    if (header.source.isEmpty())
        return true; // the proxy's own connection: it keeps the proxy's address, counted in the total
    if (!m_worker.server().limits.admitAddress(header.source)) {
        abort(); // the proxy's address is what abort() releases: counted in the total only
        return false;
    }
    m_peer = header.source;
    m_peerCounted = true;
    return true;
}

void Connection::releaseLimits()
{
    m_worker.server().limits.release(m_peer, m_peerCounted);
}

// Makes room for `more` bytes of input. The buffer is counted by its capacity, not its size,
// and the growth is counted before it is allocated: a connection that would take the server
// past its budget is closed without the allocation ever being made. So the newest large growth
// is refused while the frames already held keep their place (a stalled frame goes with its
// connection's request or partial-frame timeout), and small requests keep a share of their own.
bool Connection::reserveInput(qsizetype more)
{
    const qsizetype need = m_in.size() + more;
    if (need <= m_in.capacity())
        return true;
    qsizetype cap = qMax(need, qMax<qsizetype>(kMinInput, m_in.capacity() * 2));
    const qsizetype expected = expectedInput();
    if (expected >= need)
        cap = qMin(cap, expected);
    if (!account(cap)) {
        qCInfo(lcServer) << "input budget spent: closing a connection with an unfinished frame";
        abort();
        return false;
    }
    m_in.reserve(cap);
    return true;
}

// After frames were taken: an empty input holds no buffer, and one much larger than what it
// still holds gives the rest back, so a connection that once carried a large frame does not
// keep its memory (or its share of the budget).
void Connection::shrinkInput()
{
    if (m_in.isEmpty())
        m_in = QByteArray();
    else if (m_in.capacity() > qMax<qsizetype>(kMinInput, 2 * m_in.size()))
        m_in.squeeze();
    account(m_in.capacity());
}

// Sets what this connection holds against the server-wide input budget; false (and nothing
// changed) when a growth would take the total past the budget.
bool Connection::account(qint64 bytes)
{
    std::atomic<qint64> &total = m_worker.server().pendingInputBytes;
    const qint64 delta = bytes - m_accounted;
    if (delta == 0)
        return true;
    if (delta < 0) {
        total.fetch_sub(-delta, std::memory_order_relaxed);
        m_worker.released(-delta);
        m_accounted = bytes;
        return true;
    }
    // Buffers past the small size may fill only seven eighths of the budget: the last eighth
    // stays for ordinary requests, so large frames held at the limit never shut out a player
    // who sends a small one.
    const qint64 whole = m_worker.server().options.maxPendingInputBytes;
    const qint64 budget = bytes > kSmallInput ? whole - whole / 8 : whole;
    qint64 now = total.load(std::memory_order_relaxed);
    do {
        if (now + delta > budget)
            return false;
    } while (!total.compare_exchange_weak(now, now + delta, std::memory_order_relaxed));
    m_accounted = bytes;
    return true;
}

bool Connection::write(const QByteArray &bytes)
{
    if (gone() || bytes.isEmpty())
        return !gone();
    if (m_worker.holdingWrites()) {
        m_out.push_back(bytes);
        m_queued += bytes.size();
        if (!m_held) {
            m_held = true;
            m_worker.holdWritesOf(this);
        }
    } else if (m_out.empty()) {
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
    if (!m_held)
        updateWatch(); // held writes go out after the pass, so nothing to watch for yet
    return true;
}

void Connection::sendHeld()
{
    m_held = false;
    if (!gone() && !m_out.empty())
        flush();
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
    if (gone())
        return;
    const std::uint32_t mask = (m_peerFinished ? 0u : std::uint32_t(EPOLLIN | EPOLLRDHUP))
        | (m_out.empty() ? 0u : std::uint32_t(EPOLLOUT));
    if (mask == m_watchMask)
        return;
    m_watchMask = mask;
    m_worker.dispatcher()->watch(m_fd, mask, this);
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
    releaseLimits();
    m_out.clear();
    m_queued = 0;
    onClosed();
    m_worker.retire(this);
}

} // namespace lumeno::server

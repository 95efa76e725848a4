#pragma once
// One accepted TCP connection on an I/O thread, on a raw non-blocking descriptor watched by the
// thread's epoll loop: what arrives is appended to the input for the subclass to take frames
// or requests from; what is written goes straight to the kernel and only the part the kernel
// could not take yet waits in a queue (the descriptor is then watched for writability). While
// the thread runs a pass of the tasks handed to it (IoWorker::holdingWrites), writes only
// queue, and each connection written to sends its queue in one call after the pass: the
// frames of a move for the same player (a board update, the turn, their traces) leave in one
// trip through the kernel instead of one each.

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <memory>

#include "loop/EpollDispatcher.h"

namespace lumeno::server {

class IoWorker;

class Connection : public IoWatcher
{
public:
    Connection(IoWorker &worker, int fd, const QByteArray &peer);
    ~Connection() override;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void ioReady(std::uint32_t events) final;
    // Timeouts and keep-alives; `now` is the worker's monotonic clock in ms.
    virtual void sweep(qint64 now) = 0;

    // Queues bytes for the peer; false (and the connection closed) when it cannot take more.
    bool write(const QByteArray &bytes);
    // Closes once everything queued has been written.
    void closeAfterWrite();
    // Closes now, dropping what is queued.
    void abort();
    bool gone() const { return m_fd < 0; }
    qint64 queuedBytes() const { return m_queued; }
    // Sends what was queued while writes were held (IoWorker calls it after its pass).
    void sendHeld();

    // What the connection's first bytes may be (set by the worker at accept, before any read).
    enum class ProxyStep {
        None, // the server reads no proxy headers: the first bytes are the connection's own
        Expect, // from a trusted proxy: a proxy header comes first and names the peer; the
                // connection was counted in the total only, and is counted under that address
        Refuse, // the server reads proxy headers, but not from this peer: one is refused
    };
    void setProxyStep(ProxyStep step)
    {
        m_proxyStep = step;
        m_peerCounted = step != ProxyStep::Expect;
    }

protected:
    // New input is in m_in (from m_inPos on); take what is complete and advance m_inPos.
    virtual void onInput() = 0;
    // The connection has closed (called once).
    virtual void onClosed() { }
    // Unread bytes past m_inPos.
    qsizetype inputSize() const { return m_in.size() - m_inPos; }
    const char *inputData() const { return m_in.constData() + m_inPos; }
    void consume(qsizetype n) { m_inPos += n; }
    // Stops reading: later input is discarded.
    void ignoreInput() { m_ignoreInput = true; }
    // The whole size of the frame or request now arriving, once its head tells it (0: not
    // known yet). The input buffer never grows past it, so what is counted against the
    // server-wide budget is what the frame really needs.
    virtual qsizetype expectedInput() const { return 0; }
    const QByteArray &peer() const { return m_peer; }
    // True while an answer to what was read is still being made elsewhere: a peer that shuts
    // its sending side meanwhile is kept until the answer has been written.
    virtual bool awaitingAnswer() const { return false; }
    // Expires when this connection is deleted: work that completes later holds it to know.
    std::weak_ptr<void> lifeToken() const { return m_life; }

    IoWorker &m_worker;

private:
    void readAvailable();
    void flush();
    void updateWatch();
    bool reserveInput(qsizetype more);
    void shrinkInput();
    bool account(qint64 bytes);
    // Handles the proxy header at the start of the input: true once it is done with (the
    // input then holds what follows it), false while more of it must come or when the
    // connection was closed for it.
    bool readProxyHeader();
    void releaseLimits();

    int m_fd;
    QByteArray m_peer;
    ProxyStep m_proxyStep = ProxyStep::None;
    bool m_peerCounted = true; // counted under m_peer in the limit per address
    std::shared_ptr<char> m_life = std::make_shared<char>(0);
    QByteArray m_in;
    qsizetype m_inPos = 0;
    qint64 m_accounted = 0;
    std::deque<QByteArray> m_out;
    qsizetype m_outPos = 0; // sent part of m_out.front()
    qint64 m_queued = 0;
    std::uint32_t m_watchMask = 0; // what the descriptor is watched for
    bool m_peerFinished = false;
    bool m_closeAfterWrite = false;
    bool m_ignoreInput = false;
    bool m_held = false; // on the worker's list of connections with held writes
};

} // namespace lumeno::server

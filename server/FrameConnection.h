#pragma once
// One framed TCP connection on the game port. Its first frame decides what it is: a request
// (answered with one frame, then closed) or a pipeline handshake (request 1009 with a prepare
// code), after which frames flow both ways through the hub. A pipeline stays on the I/O thread
// that accepted it.

#include "Connection.h"
#include "FrameInput.h"
#include "hub/PipeInfo.h"
#include "protocol/DataClass.h"

#include <QByteArray>

namespace lumeno::server {

class FrameConnection : public Connection
{
public:
    // Admitting: the handshake's database work runs on the store's threads.
    enum class Mode { Fresh, Admitting, Answering, Answered, Pipe, Closing };

    FrameConnection(IoWorker &worker, int fd, const QByteArray &peer);

    Mode mode() const { return m_mode; }
    quint64 pipe() const { return m_pipe; }
    // A whole frame (prefix and body) for the peer.
    void sendFrame(const QByteArray &frame);
    void setKeepAlive(const QByteArray &frame) { m_keepAlive = frame; }
    void closeGracefully();
    void sweep(qint64 now) override;
    // A pipeline whose match lives on another node of the hub: once the hub has passed on what
    // it was sent so far (carryReady), its messages go to that node from this thread, without
    // a stop on the hub's thread; until then they wait here, in order.
    void carryTo(const QString &host);
    void carryReady();

    // Membership of the chat room, kept by the worker for its fan-out.
    int roomSlot = -1;

protected:
    void onInput() override;
    void onClosed() override;
    qsizetype expectedInput() const override;
    bool awaitingAnswer() const override { return m_mode == Mode::Answering; }

private:
    void handleFrame(const QByteArray &body);
    void handleFirst(const QByteArray &body);
    void handshake(const DataClass &request);
    void finishHandshake(const std::optional<PipeInfo> &info, const DataClass &refusal);
    void becomePipe(const PipeInfo &info);
    void refuse(const DataClass &reply);

    Mode m_mode = Mode::Fresh;
    quint64 m_pipe = 0;
    qint64 m_openedAt = 0;
    qint64 m_lastIn = 0;
    qint64 m_readNs = 0; // when the input being handled was read (only while pushes are traced)
    qint64 m_lastOut = 0;
    PartialFrameClock m_partial;
    qint64 m_closingSince = 0;
    QByteArray m_keepAlive;
    enum class Carry { Hub, Fencing, Direct };
    Carry m_carry = Carry::Hub;
    QString m_host; // the match's node while carried
    QList<QByteArray> m_fenced; // messages read while the hub passes on the earlier ones
};

} // namespace lumeno::server

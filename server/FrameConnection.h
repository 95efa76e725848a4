#pragma once
// One framed TCP connection on the game port. Its first frame decides what it is: a request
// (answered with one frame, then closed) or a pipeline handshake (request 1009 with a prepare
// code), after which frames flow both ways through the hub.

#include "hub/PipeInfo.h"
#include "protocol/DataClass.h"

#include <QByteArray>
#include <QObject>

class QTcpSocket;

namespace lumeno::server {

class IoWorker;

class FrameConnection : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Fresh, Answered, Pipe, Closing };

    FrameConnection(IoWorker &worker, qintptr descriptor);
    ~FrameConnection() override;
    bool valid() const { return m_socket != nullptr; }

    // Turns this connection into an admitted pipeline owned by this thread and tells the hub.
    void becomePipe(const PipeInfo &info, const QByteArray &pending);
    void send(const QByteArray &body);
    void setKeepAlive(const QByteArray &body) { m_keepAlive = body; }
    // Closes after what is queued has been written.
    void closeGracefully();
    void abort();
    // Timeouts and keep-alives; `now` is the worker's monotonic clock.
    void sweep(qint64 now);

private:
    void onReadyRead();
    void onDisconnected();
    void handleFrame(const QByteArray &body);
    void handleFirst(const QByteArray &body);
    void handshake(const DataClass &request);
    void refuse(const DataClass &reply);

    IoWorker &m_worker;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_in;
    Mode m_mode = Mode::Fresh;
    quint64 m_pipe = 0;
    qint64 m_openedAt = 0;
    qint64 m_lastIn = 0;
    qint64 m_lastOut = 0;
    qint64 m_partialSince = -1;
    qint64 m_closingSince = 0;
    QByteArray m_keepAlive;
    bool m_gone = false;
};

} // namespace lumeno::server

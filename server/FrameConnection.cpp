#include "FrameConnection.h"

#include "IoWorker.h"
#include "Logging.h"
#include "handlers/Router.h"
#include "hub/Hub.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Frame.h"
#include "protocol/JsonHelper.h"

#include <QTcpSocket>

#include <unistd.h>

namespace lumeno::server {

FrameConnection::FrameConnection(IoWorker &worker, qintptr descriptor)
    : m_worker(worker)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    m_socket = socket;
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (const int size = worker.server().options.socketSendBufferBytes; size > 0)
        m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, size);
    m_openedAt = m_lastIn = m_lastOut = worker.now();
    connect(m_socket, &QTcpSocket::readyRead, this, &FrameConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &FrameConnection::onDisconnected);
}

FrameConnection::~FrameConnection() = default;

void FrameConnection::onReadyRead()
{
    const QByteArray chunk = m_socket->readAll();
    if (m_mode == Mode::Answered || m_mode == Mode::Closing || m_gone)
        return; // one frame in, one frame out; anything after that is ignored
    m_lastIn = m_worker.now();
    m_in.append(chunk);
    while (m_in.size() >= frame::kPrefixSize && !m_gone) {
        const auto length = frame::decodePrefix(m_in.constData());
        if (!length) {
            abort(); // damaged prefix or a frame above the bound
            return;
        }
        const qsizetype total = frame::kPrefixSize + qsizetype(*length);
        if (m_in.size() < total)
            break;
        const QByteArray body = m_in.mid(frame::kPrefixSize, *length);
        m_in.remove(0, total);
        handleFrame(body);
        if (m_mode == Mode::Answered || m_mode == Mode::Closing)
            return;
    }
    m_partialSince = m_in.isEmpty() ? -1 : (m_partialSince < 0 ? m_worker.now() : m_partialSince);
}

void FrameConnection::handleFrame(const QByteArray &body)
{
    if (m_mode == Mode::Fresh) {
        handleFirst(body);
        return;
    }
    if (m_mode == Mode::Pipe) {
        Hub *hub = m_worker.server().hub;
        const quint64 pipe = m_pipe;
        QMetaObject::invokeMethod(
            hub, [hub, pipe, body] { hub->message(pipe, body); }, Qt::QueuedConnection);
    }
}

void FrameConnection::handleFirst(const QByteArray &body)
{
    std::optional<DataClass> request;
    try {
        request = JsonHelper::GetObject<DataClass>(body.isNull() ? QByteArray("") : body);
    } catch (const std::exception &) {
        request.reset();
    }
    if (!request) {
        DataClass r = Router::newReply();
        reply::fail(r, ServerTexts::text(Text::RequestUnreadable, {}));
        refuse(r);
        return;
    }
    const int sub = request->subRequest;
    const bool pipeline = request->request == Codes::REQUEST_AUTHENTICATE_SESSION
        && (ServerContext::prepareCodes().contains(sub) || sub == Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER
            || sub == Codes::REQUEST_PLAY_IN_LEAGUE);
    if (pipeline) {
        handshake(*request);
        return;
    }
    const DataClass reply = m_worker.router().handle(*request, false);
    refuse(reply);
}

// Sends one frame and closes: the answer of a request connection, or a refused handshake.
void FrameConnection::refuse(const DataClass &reply)
{
    m_mode = Mode::Answered;
    m_closingSince = m_worker.now();
    m_socket->write(frame::encode(Router::encode(reply)));
    m_socket->disconnectFromHost();
}

void FrameConnection::handshake(const DataClass &request)
{
    ServerContext &server = m_worker.server();
    const qint64 now = Clock::instance().epochMs();
    DataClass r = Router::newReply();
    const auto me = m_worker.router().authenticate(request, now);
    if (!me) {
        r.response = Codes::RESPONSE_CREDENTIAL_EXPIRED;
        refuse(r);
        return;
    }
    PipeInfo info;
    info.userId = me->id;
    info.gamerTag = me->gamerTag;
    info.title = me->title;
    info.score = me->score;
    info.prepareCode = request.subRequest;
    info.language = request.language.left(8);
    info.mutedUntil = me->mutedUntil;
    if (request.subRequest == Codes::REQUEST_PLAY_IN_LEAGUE) {
        reply::fail(r, ServerTexts::text(Text::NoLeagueRunning, info.language));
        refuse(r);
        return;
    }
    if (request.subRequest != Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER) {
        info.gameKey = ServerContext::prepareCodes().value(request.subRequest);
        if (!server.gameOffered(info.gameKey)) {
            reply::fail(r, ServerTexts::text(Text::GameNotAvailable, info.language));
            refuse(r);
            return;
        }
        const int fee = me->premiumUntil > now ? 0 : server.entryFee(info.gameKey);
        const CupRule rule { server.options.cupCap, server.options.cupIntervalMs() };
        if (fee > 0 && !m_worker.store().spendCups(me->id, fee, rule, now)) {
            r.response = Codes::RESPONSE_LOW_POINTS;
            r.message = ServerTexts::text(Text::NeedCup, info.language);
            refuse(r);
            return;
        }
        info.cupsPaid = qMax(0, fee);
    }
    info.id = server.nextPipeId.fetch_add(1);
    if (!server.pipeWorkers.empty()) {
        // Hand the socket to a pipeline thread: a duplicate descriptor keeps the connection
        // open there while this thread lets go of its own.
        IoWorker *target = server.pipeWorkers[server.nextPipeWorker.fetch_add(1) % server.pipeWorkers.size()];
        const int fd = ::dup(int(m_socket->socketDescriptor()));
        if (fd >= 0) {
            const QByteArray pending = m_in + m_socket->readAll();
            m_in.clear();
            m_mode = Mode::Closing;
            target->adoptPipe(fd, pending, info);
            abort();
            return;
        }
    }
    info.worker = &m_worker;
    becomePipe(info, QByteArray());
}

void FrameConnection::becomePipe(const PipeInfo &info, const QByteArray &pending)
{
    m_mode = Mode::Pipe;
    m_pipe = info.id;
    m_lastIn = m_lastOut = m_worker.now();
    m_worker.registerPipe(m_pipe, this);
    Hub *hub = m_worker.server().hub;
    QMetaObject::invokeMethod(
        hub, [hub, info] { hub->attach(info); }, Qt::QueuedConnection);
    if (!pending.isEmpty()) {
        m_in = pending;
        QMetaObject::invokeMethod(this, &FrameConnection::onReadyRead, Qt::QueuedConnection);
    }
}

void FrameConnection::send(const QByteArray &body)
{
    if (m_gone || m_mode != Mode::Pipe)
        return;
    if (m_socket->bytesToWrite() > m_worker.server().options.maxQueuedBytes) {
        // A client that does not read would make the server hold its messages without end.
        qCInfo(lcServer) << "dropping a slow pipeline";
        abort();
        return;
    }
    m_socket->write(frame::encode(body));
    m_lastOut = m_worker.now();
}

void FrameConnection::closeGracefully()
{
    if (m_gone || m_mode == Mode::Closing)
        return;
    m_mode = Mode::Closing;
    m_closingSince = m_worker.now();
    m_socket->disconnectFromHost();
}

void FrameConnection::abort()
{
    if (m_gone)
        return;
    m_socket->abort();
    onDisconnected();
}

void FrameConnection::onDisconnected()
{
    if (m_gone)
        return;
    m_gone = true;
    const quint64 pipe = m_pipe;
    if (pipe != 0) {
        Hub *hub = m_worker.server().hub;
        QMetaObject::invokeMethod(
            hub, [hub, pipe] { hub->detached(pipe); }, Qt::QueuedConnection);
    }
    m_worker.forget(this, pipe);
    deleteLater();
}

void FrameConnection::sweep(qint64 now)
{
    if (m_gone)
        return;
    const ServerOptions &o = m_worker.server().options;
    switch (m_mode) {
    case Mode::Fresh:
        // Nothing, or a trickle, within the request time: closed.
        if (now - m_openedAt > o.requestTimeoutMs)
            abort();
        return;
    case Mode::Answered:
    case Mode::Closing:
        if (now - m_closingSince > o.requestTimeoutMs)
            abort();
        return;
    case Mode::Pipe:
        if (now - m_lastIn > o.pipelineIdleMs
            || (m_partialSince >= 0 && now - m_partialSince > o.requestTimeoutMs)) {
            abort();
            return;
        }
        if (now - m_lastOut >= o.keepAliveMs) {
            static const QByteArray plainAck = QByteArrayLiteral("{\"gameRequest\":102,\"apiVersion\":1}");
            send(m_keepAlive.isEmpty() ? plainAck : m_keepAlive);
        }
        return;
    }
}

} // namespace lumeno::server

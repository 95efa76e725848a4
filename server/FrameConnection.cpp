#include "FrameConnection.h"

#include "IoWorker.h"
#include "Logging.h"
#include "PushTrace.h"
#include "StorePool.h"
#include "cluster/ClusterLink.h"
#include "handlers/Router.h"
#include "hub/Hub.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Frame.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/GameData.h"
#include "store/Store.h"

namespace lumeno::server {

namespace {
// Acknowledges and "still here" messages from a pipeline mean nothing to the hub; they are
// answered here, on the pipeline's own thread. Only short bodies are looked at.
bool isIdleChatter(const QByteArray &body)
{
    if (body.size() > 160 || !body.contains("gameRequest"))
        return false;
    try {
        const auto head = JsonHelper::GetObject<GameData>(body);
        return head
            && (head->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE
                || head->gameRequest == Codes::GAME_REQUEST_GB_PELLIAN);
    } catch (const std::exception &) {
        return false; // the hub decides what a bad message costs
    }
}
} // namespace

FrameConnection::FrameConnection(IoWorker &worker, int fd, const QByteArray &peer)
    : Connection(worker, fd, peer)
{
    m_openedAt = m_lastIn = m_lastOut = worker.now();
}

void FrameConnection::onInput()
{
    if (m_mode == Mode::Answering || m_mode == Mode::Answered || m_mode == Mode::Closing)
        return; // one frame in, one frame out; anything after that is ignored
    if (m_mode == Mode::Admitting)
        return; // read once the handshake is through
    m_lastIn = m_worker.now();
    m_readNs = m_worker.server().options.tracePushes ? PushTrace::nowNs() : 0;
    bool took = false;
    while (!gone()) {
        const FrameStep step = firstFrame(inputData(), inputSize());
        if (step.kind == FrameStep::Damaged) {
            abort(); // damaged prefix or a frame above the bound, however its digits would wrap
            return;
        }
        if (step.kind == FrameStep::Arriving)
            break;
        const QByteArray body(inputData() + frame::kPrefixSize, step.bodyLength);
        consume(frame::kPrefixSize + step.bodyLength);
        took = true;
        handleFrame(body);
        if (m_mode == Mode::Admitting || m_mode == Mode::Answering || m_mode == Mode::Answered
            || m_mode == Mode::Closing)
            return;
    }
    m_partial.afterInput(inputSize(), took, m_worker.now());
}

qsizetype FrameConnection::expectedInput() const
{
    if (m_mode == Mode::Answering || m_mode == Mode::Answered || m_mode == Mode::Closing)
        return 0;
    return arrivingFrameSize(inputData(), inputSize());
}

void FrameConnection::handleFrame(const QByteArray &body)
{
    if (m_mode == Mode::Fresh) {
        handleFirst(body);
        return;
    }
    if (m_mode == Mode::Pipe && !isIdleChatter(body)) {
        if (m_carry == Carry::Direct) {
            if (ClusterLink *cluster = m_worker.server().cluster)
                cluster->fromPipe(m_host, m_pipe, body);
            return;
        }
        if (m_carry == Carry::Fencing) {
            m_fenced.append(body);
            return;
        }
        Hub *hub = m_worker.server().hub;
        const quint64 pipe = m_pipe;
        hub->post([hub, pipe, body, readNs = m_readNs] { hub->message(pipe, body, readNs); });
    }
}

void FrameConnection::carryTo(const QString &host)
{
    if (m_mode != Mode::Pipe || m_carry != Carry::Hub)
        return;
    m_carry = Carry::Fencing;
    m_host = host;
    // What this thread handed the hub before now is ahead of this in the hub's queue.
    Hub *hub = m_worker.server().hub;
    IoWorker *worker = &m_worker;
    const quint64 pipe = m_pipe;
    hub->post([worker, pipe] { worker->post([worker, pipe] { worker->carryReady(pipe); }); });
}

void FrameConnection::carryReady()
{
    if (m_carry != Carry::Fencing)
        return;
    m_carry = Carry::Direct;
    ClusterLink *cluster = m_worker.server().cluster;
    for (const QByteArray &body : std::exchange(m_fenced, {}))
        if (cluster)
            cluster->fromPipe(m_host, m_pipe, body);
}

void FrameConnection::handleFirst(const QByteArray &body)
{
    const std::optional<DataClass> request = Router::decodeRequest(body);
    if (!request) {
        refuse(Router::unreadableReply());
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
    // Input that follows is ignored while the answer is made (it may take a while for a
    // sign-in: hashing, or the throttle's wait).
    m_mode = Mode::Answering;
    ignoreInput();
    m_worker.router().handleAsync(*request, false, peer(), lifeToken(), [this](const DataClass &reply) {
        if (!gone())
            refuse(reply);
    });
}

// Sends one frame and closes: the answer of a request connection, or a refused handshake.
void FrameConnection::refuse(const DataClass &reply)
{
    m_mode = Mode::Answered;
    m_closingSince = m_worker.now();
    write(frame::encode(Router::encode(reply)));
    closeAfterWrite();
}

namespace {
// What a handshake comes to: the pipeline's details, or the reply that refuses it.
struct Admission
{
    std::optional<PipeInfo> info;
    DataClass refusal;
};

// The handshake's database work, on one of the store's threads: the credential, the due cup
// recharge and the entry fee with its record.
Admission admit(ServerContext &server, Store &store, const DataClass &request, quint64 id)
{
    Admission a;
    const qint64 now = Clock::instance().epochMs();
    const auto settings = server.settings();
    a.refusal = Router::newReply();
    DataClass &r = a.refusal;
    const auto me = authenticatePipeline(server, store, *settings, request, now);
    if (!me) {
        r.response = Codes::RESPONSE_CREDENTIAL_EXPIRED;
        return a;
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
        return a;
    }
    if (request.subRequest != Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER) {
        info.gameKey = ServerContext::prepareCodes().value(request.subRequest);
        if (!server.gameOffered(info.gameKey)) {
            reply::fail(r, ServerTexts::text(Text::GameNotAvailable, info.language));
            return a;
        }
    }
    info.id = id;
    if (!info.gameKey.isEmpty()) {
        // A seat held in a running match of the game was paid for when the match began: the
        // pipeline goes back to it and pays nothing.
        info.returning = server.matchSeats.lobbyOf(me->id, info.gameKey) != 0;
        // The fee and its record in one transaction: a process that ends before the match
        // settles it leaves the record, and the next start gives the cups back.
        const int fee
            = me->premiumUntil > now || info.returning ? 0 : ServerContext::entryFee(*settings, info.gameKey);
        const CupRule rule { settings->cupCap, settings->cupIntervalMs() };
        const EntryFee record { server.options.nodeId, info.id, me->id, fee, info.gameKey, now };
        if (fee > 0 && !store.takeEntryFee(record, rule, now)) {
            r.response = Codes::RESPONSE_LOW_POINTS;
            r.message = ServerTexts::text(Text::NeedCup, info.language);
            return a;
        }
        info.cupsPaid = qMax(0, fee);
    }
    a.info = std::move(info);
    return a;
}
} // namespace

void FrameConnection::handshake(const DataClass &request)
{
    ServerContext &server = m_worker.server();
    const quint64 id = server.nextPipeId.fetch_add(1);
    if (!server.storePool) { // a worker without the server around it (tests)
        const Admission a = admit(server, m_worker.store(), request, id);
        finishHandshake(a.info, a.refusal);
        return;
    }
    // The database work runs on the store's threads, and this thread goes on with its other
    // connections meanwhile; what the peer sends after its handshake waits in the input.
    m_mode = Mode::Admitting;
    IoWorker *worker = &m_worker;
    server.storePool->post([&server, worker, request, id, alive = lifeToken(), self = this](Store &store) {
        Admission a = admit(server, store, request, id);
        worker->post([&server, a = std::move(a), alive, self] {
            if (!alive.expired() && !self->gone()) {
                self->finishHandshake(a.info, a.refusal);
                return;
            }
            // The connection went while the store worked: the fee it paid goes back.
            if (a.info && a.info->cupsPaid > 0 && server.storePool) {
                const FeeKey key { server.options.nodeId, a.info->id };
                server.storePool->post([key](Store &s) { s.refundEntryFee(key); });
            }
        });
    });
}

void FrameConnection::finishHandshake(const std::optional<PipeInfo> &info, const DataClass &refusal)
{
    if (!info) {
        refuse(refusal);
        return;
    }
    PipeInfo admitted = *info;
    admitted.worker = &m_worker;
    becomePipe(admitted);
    if (inputSize() > 0)
        onInput(); // what came while the store worked
}

void FrameConnection::becomePipe(const PipeInfo &info)
{
    m_mode = Mode::Pipe;
    m_pipe = info.id;
    m_lastIn = m_lastOut = m_worker.now();
    m_worker.registerPipe(m_pipe, this);
    Hub *hub = m_worker.server().hub;
    hub->post([hub, info] { hub->attach(info); });
}

void FrameConnection::sendFrame(const QByteArray &frame)
{
    if (gone() || m_mode != Mode::Pipe)
        return;
    if (write(frame))
        m_lastOut = m_worker.now();
}

void FrameConnection::closeGracefully()
{
    if (gone() || m_mode == Mode::Closing)
        return;
    m_mode = Mode::Closing;
    m_closingSince = m_worker.now();
    closeAfterWrite();
}

void FrameConnection::onClosed()
{
    const quint64 pipe = m_pipe;
    if (pipe != 0) {
        Hub *hub = m_worker.server().hub;
        // Messages still waiting for the hub's go-ahead follow the earlier ones through it.
        for (const QByteArray &body : std::exchange(m_fenced, {}))
            hub->post([hub, pipe, body] { hub->message(pipe, body); });
        hub->post([hub, pipe] { hub->detached(pipe); });
    }
    m_worker.forgetPipe(this);
}

void FrameConnection::sweep(qint64 now)
{
    if (gone())
        return;
    const ServerOptions &o = m_worker.server().options;
    switch (m_mode) {
    case Mode::Fresh:
    case Mode::Answering:
    case Mode::Admitting:
        // Nothing, or a trickle, within the request time: closed; so is an answer that takes
        // longer than that.
        if (now - m_openedAt > o.requestTimeoutMs)
            abort();
        return;
    case Mode::Answered:
    case Mode::Closing:
        if (now - m_closingSince > o.requestTimeoutMs)
            abort();
        return;
    case Mode::Pipe:
        if (now - m_lastIn > o.pipelineIdleMs || m_partial.overdue(now, o.requestTimeoutMs)) {
            abort();
            return;
        }
        if (now - m_lastOut >= o.keepAliveMs)
            sendFrame(m_keepAlive.isEmpty() ? m_worker.plainKeepAlive() : m_keepAlive);
        return;
    }
}

} // namespace lumeno::server

#include "net/DataTransportDriver.h"

#include "net/NetEnvironment.h"
#include "net/NetLogging.h"
#include "net/NetThreads.h"
#include "net/PipelineSocket.h"
#include "protocol/Dispatcher.h"
#include "protocol/Events.h"
#include "protocol/Frame.h"
#include "protocol/FrameAssembler.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/Timings.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumeno {

using net::PipelineError;
using net::PipelineSocket;
using IMessageReceivedListener = DataTransportDriver::IMessageReceivedListener;
using IConnectionStateListener = DataTransportDriver::IConnectionStateListener;

namespace {

struct Reader
{
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

// One open in progress. Its cancel flag is set when a newer open or a close takes over; the
// connect then gives up soon, and a connection it made anyway is closed unused.
struct ConnectAttempt
{
    qint64 id = 0;
    std::atomic<bool> cancelled { false };
};

// A received body with the pipeline it came from.
struct Received
{
    qint64 id;
    QByteArray body;
};

struct PipelineState
{
    std::atomic<bool> connected { false };
    std::atomic<bool> isConnecting { false };
    // Identity of the current pipeline and of its reader; every SetupNetwork takes a new one,
    // so a reader (or a late report) of an older pipeline can tell that it was superseded.
    std::atomic<qint64> driverId { 0 };
    std::atomic<qint64> lastId { 0 };
    // The pipeline whose loss the main listener has already been told of.
    std::atomic<qint64> lossReportedFor { -1 };
    // The pipeline the client closed itself, and whether the loss last reported was that one.
    std::atomic<qint64> closedByClientFor { -1 };
    std::atomic<bool> lossRequested { false };
    std::atomic<int> writeTimeoutMs { 15000 };

    // Guards connection and attempt, and makes every change of driverId, connected and
    // isConnecting one step with them. Taken after writeMutex when both are held.
    std::mutex connectionMutex;
    std::shared_ptr<PipelineSocket> connection;
    std::shared_ptr<ConnectAttempt> attempt;
    std::mutex writeMutex;
    std::mutex queueMutex;
    std::deque<Received> queue;

    std::atomic<IMessageReceivedListener *> mainMessage { nullptr };
    std::atomic<IMessageReceivedListener *> secondaryMessage { nullptr };
    std::atomic<IConnectionStateListener *> mainState { nullptr };
    std::atomic<IConnectionStateListener *> secondaryState { nullptr };

    std::mutex readersMutex;
    std::vector<Reader> readers;

    // The hand-over to the next page's listener (main thread only): while holding, what would
    // go to the secondary listener is kept; once a listener other than `heldFrom` registers,
    // the kept bodies wait in `handOver` for its first delivery.
    bool holding = false;
    IMessageReceivedListener *heldFrom = nullptr;
    std::deque<Received> held;
    IMessageReceivedListener *handOverTo = nullptr;
    std::deque<Received> handOver;
};

// More than a page's opening ever sees; the oldest go first beyond it.
constexpr size_t kMaxHeldMessages = 512;

// Never destroyed: a reader may still be blocked on its connection when the process exits.
PipelineState &state()
{
    static PipelineState *s = new PipelineState;
    return *s;
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void ensureDelivery()
{
    static std::once_flag once;
    if (!onMainThread()) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &ensureDelivery, Qt::QueuedConnection);
        return;
    }
    std::call_once(once, [] {
        FrameClock &clock = FrameClock::instance();
        QObject::connect(&clock, &FrameClock::frame, &clock,
            [](double) { DataTransportDriver::DeliverPendingMessages(); });
    });
}

// Closes the current connection, or gives up the open in progress: the flag first, so the reader
// knows the close was ours. With an id, only while that pipeline is still the current one (a
// late report of an older pipeline must not close a newer one).
void closeConnection(std::optional<qint64> onlyIf = std::nullopt)
{
    PipelineState &s = state();
    std::shared_ptr<PipelineSocket> old;
    {
        std::lock_guard lock(s.connectionMutex);
        if (onlyIf && s.driverId.load() != *onlyIf)
            return;
        s.connected.store(false);
        s.isConnecting.store(false);
        if (s.attempt) {
            s.attempt->cancelled.store(true);
            s.attempt.reset();
        }
        old = std::move(s.connection);
    }
    if (old)
        old->shutdown();
}

// A loss found off the main thread (or inside a write): the pipeline closes now, the main
// listener hears of it on the main thread in the next frame, unless a newer pipeline was opened
// meanwhile. A report that is dropped when the loss of its pipeline was already reported is
// posted before the close, so it always runs after the report of whatever the close ends (an
// open in progress reports its own cancellation that way).
void reportLoss(qint64 id, bool unlessReported)
{
    Dispatcher::Post([id, unlessReported] {
        PipelineState &st = state();
        if (st.driverId.load() != id)
            return;
        // The dispatcher runs before the frame's delivery: what the pipeline received before it
        // failed (a result, a last state) goes to the listeners first, so the loss is the last
        // thing they hear of it and no page is entered after it.
        DataTransportDriver::DeliverPendingMessages();
        if (st.driverId.load() != id)
            return;
        if (unlessReported && st.lossReportedFor.load() == id)
            return;
        DataTransportDriver::NotifyPipelineDisconnected();
    });
    closeConnection(id);
}

void notifyState(void (IConnectionStateListener::*event)())
{
    PipelineState &s = state();
    for (IConnectionStateListener *l : { s.mainState.load(), s.secondaryState.load() }) {
        if (!l)
            continue;
        try {
            (l->*event)();
        } catch (const std::exception &e) {
            Events::Error(e);
        }
    }
}

// Reads frames until the connection fails or is closed. A close by Disconnect counts as a
// failure (the shell learns of it through the loss report); only a newer pipeline taking over
// ends the reader quietly.
int runReader(const std::shared_ptr<PipelineSocket> &socket, qint64 id, int silenceMs)
{
    PipelineState &s = state();
    FrameAssembler assembler;
    try {
        bool superseded = false;
        const FrameReadEnd end = readFrames(
            assembler,
            [&](char *room, std::size_t size) {
                return static_cast<std::size_t>(
                    socket->receiveSome(room, static_cast<qint64>(size), silenceMs));
            },
            [&](std::vector<QByteArray> &bodies) {
                if (s.driverId.load() != id) {
                    superseded = true;
                    return false;
                }
                if (!s.connected.load())
                    throw PipelineError("closed");
                std::lock_guard lock(s.queueMutex);
                for (QByteArray &body : bodies)
                    s.queue.push_back(Received { id, std::move(body) });
                return true;
            });
        if (superseded)
            return 0;
        throw PipelineError(end == FrameReadEnd::Damaged ? "DamagedData" : "EOF");
    } catch (const std::exception &e) {
        qCInfo(lcNet, "pipeline reader: %s", e.what());
        return s.driverId.load() == id ? 1 : 0;
    }
}

// At exit the readers that ended are joined and those still blocked on a connection are let go,
// so that no reader thread is left neither joined nor detached.
void releaseReadersAtExit()
{
    PipelineState &s = state();
    std::lock_guard lock(s.readersMutex);
    for (Reader &reader : s.readers) {
        if (reader.done->load())
            reader.thread.join();
        else
            reader.thread.detach();
    }
    s.readers.clear();
}

void startReader(std::shared_ptr<PipelineSocket> socket, qint64 id, int silenceMs)
{
    static const bool releasedAtExit = std::atexit(releaseReadersAtExit) == 0;
    Q_UNUSED(releasedAtExit);
    PipelineState &s = state();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(s.readersMutex);
    // Readers that have ended are joined here, so their threads never pile up.
    for (auto it = s.readers.begin(); it != s.readers.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = s.readers.erase(it);
        } else {
            ++it;
        }
    }
    s.readers.push_back(Reader { std::thread([socket = std::move(socket), id, silenceMs, done] {
                                    const int result = runReader(socket, id, silenceMs);
                                    qCInfo(lcNet, "TRANSPORT STATE : %d", result);
                                    if (result == 1)
                                        reportLoss(id, true);
                                    done->store(true);
                                }),
        done });
}

// A connection-state event for the main thread, dropped when a newer pipeline was opened
// before it ran.
void postState(qint64 id, void (IConnectionStateListener::*event)())
{
    Dispatcher::Post([id, event] {
        if (state().driverId.load() == id)
            notifyState(event);
    });
}

// The network thread's part of an open: connect, make the connection current unless a newer
// open or a close took over meanwhile, then send the handshake and start the reader.
void openPipeline(const std::shared_ptr<ConnectAttempt> &attempt, const std::optional<QByteArray> &handshake,
    const NetEnvironment &env, const Timings &timings)
{
    PipelineState &s = state();
    const qint64 id = attempt->id;
    try {
        std::shared_ptr<PipelineSocket> socket = PipelineSocket::connectTo(
            env.serverAddress, env.serverPort, timings.pipelineConnectTimeoutMs, &attempt->cancelled);
        // Held until the handshake is out, so that it is the first frame on the connection even
        // when another thread writes as soon as the pipeline counts as open.
        std::unique_lock writeLock(s.writeMutex);
        {
            std::lock_guard lock(s.connectionMutex);
            if (attempt->cancelled.load() || s.driverId.load() != id) {
                socket->shutdown();
                throw PipelineError("connect cancelled");
            }
            s.connection = socket;
            s.attempt.reset();
            s.connected.store(true);
            s.isConnecting.store(false);
        }
        postState(id, &IConnectionStateListener::OnPipelineConnected);
        if (!handshake)
            throw PipelineError("Cannot parse sending data");
        const QByteArray bytes = frame::encode(*handshake);
        if (!socket->sendAll(bytes.constData(), bytes.size(), timings.pipelineWriteTimeoutMs))
            throw PipelineError("handshake write failed");
        writeLock.unlock();
        startReader(std::move(socket), id, timings.pipelineSilenceMs);
    } catch (const std::exception &e) {
        // A newer open ends this one quietly; a close of this one (or a failure) is its loss.
        if (s.driverId.load() != id) {
            qCInfo(lcNet, "pipeline: an older open gave way: %s", e.what());
            return;
        }
        if (attempt->cancelled.load())
            qCInfo(lcNet, "pipeline: open given up: %s", e.what());
        else
            qCWarning(lcNet, "pipeline: %s", e.what());
        reportLoss(id, true);
    }
}

// The caller's part of an open: everything that decides which pipeline is current happens here,
// at once and in call order; only the connect and the handshake wait, on the network thread.
void setupNetwork(const DataClass &data, const NetEnvironment &env, const Timings &timings)
{
    PipelineState &s = state();
    auto attempt = std::make_shared<ConnectAttempt>();
    std::shared_ptr<PipelineSocket> previous;
    {
        std::lock_guard lock(s.connectionMutex);
        attempt->id = ++s.lastId;
        s.driverId.store(attempt->id);
        s.connected.store(false);
        s.isConnecting.store(true);
        s.writeTimeoutMs.store(timings.pipelineWriteTimeoutMs);
        if (s.attempt)
            s.attempt->cancelled.store(true);
        s.attempt = attempt;
        previous = std::move(s.connection);
    }
    if (previous)
        previous->shutdown();
    postState(attempt->id, &IConnectionStateListener::OnConnectingPipeline);
    std::optional<QByteArray> handshake = JsonHelper::GetUtf8(data);
    net::blockingPool().start([attempt = std::move(attempt), handshake = std::move(handshake), env, timings] {
        openPipeline(attempt, handshake, env, timings);
    });
}

} // namespace

QString DataTransportDriver::GetServerAddress()
{
    return NetEnvironment::current().serverAddress;
}

void DataTransportDriver::SetupNetwork(const DataClass &data)
{
    SetupNetwork(data, NetEnvironment::current(), Timings::current());
}

void DataTransportDriver::SetupNetwork(
    const DataClass &data, const NetEnvironment &environment, const Timings &timings)
{
    ensureDelivery();
    if (onMainThread()) {
        // A new pipeline: nothing of the last one is handed over.
        PipelineState &s = state();
        s.holding = false;
        s.held.clear();
        s.handOver.clear();
        s.handOverTo = nullptr;
    }
    setupNetwork(data, environment, timings);
}

void DataTransportDriver::WriteMessage(const QString &text)
{
    WriteMessage(text.toUtf8());
}

void DataTransportDriver::WriteMessage(const QByteArray &utf8)
{
    PipelineState &s = state();
    std::shared_ptr<PipelineSocket> socket;
    qint64 id = 0;
    {
        std::lock_guard lock(s.connectionMutex);
        socket = s.connection;
        id = s.driverId.load();
    }
    if (!socket || !s.connected.load()) {
        if (Events::debug())
            qCWarning(lcNet, "pipeline: write while closed");
        reportLoss(id, false);
        return;
    }
    const QByteArray bytes = frame::encode(utf8);
    bool written = false;
    {
        std::lock_guard lock(s.writeMutex);
        written = socket->sendAll(bytes.constData(), bytes.size(), s.writeTimeoutMs.load());
    }
    if (!written) {
        if (Events::debug())
            qCWarning(lcNet, "pipeline: write failed");
        reportLoss(id, false);
    }
}

bool DataTransportDriver::IsConnected()
{
    return state().connected.load();
}

bool DataTransportDriver::IsConnecting()
{
    return state().isConnecting.load();
}

void DataTransportDriver::Disconnect()
{
    state().closedByClientFor.store(state().driverId.load());
    closeConnection();
}

bool DataTransportDriver::LossWasRequested()
{
    return state().lossRequested.load();
}

void DataTransportDriver::NotifyPipelineDisconnected()
{
    PipelineState &s = state();
    s.lossRequested.store(s.closedByClientFor.load() == s.driverId.load());
    s.lossReportedFor.store(s.driverId.load());
    closeConnection();
    if (IConnectionStateListener *l = s.mainState.load())
        l->OnPipelineDisconnected();
}

void DataTransportDriver::SetMainMessageListener(IMessageReceivedListener *listener)
{
    ensureDelivery();
    state().mainMessage.store(listener);
}

void DataTransportDriver::SetSecondaryMessageListener(IMessageReceivedListener *listener)
{
    ensureDelivery();
    PipelineState &s = state();
    s.secondaryMessage.store(listener);
    if (s.holding && listener && listener != s.heldFrom) {
        s.holding = false;
        s.handOverTo = listener;
        s.handOver = std::move(s.held);
        s.held.clear();
    }
}

void DataTransportDriver::HoldForNextListener()
{
    PipelineState &s = state();
    if (s.holding)
        return;
    s.holding = true;
    s.heldFrom = s.secondaryMessage.load();
    s.held.clear();
}

void DataTransportDriver::SetMainConnectionStateListener(IConnectionStateListener *listener)
{
    state().mainState.store(listener);
}

void DataTransportDriver::SetSecondaryConnectionStateListener(IConnectionStateListener *listener)
{
    state().secondaryState.store(listener);
}

DataTransportDriver::IMessageReceivedListener *DataTransportDriver::MainMessageListener()
{
    return state().mainMessage.load();
}

DataTransportDriver::IMessageReceivedListener *DataTransportDriver::SecondaryMessageListener()
{
    return state().secondaryMessage.load();
}

int DataTransportDriver::HeldMessageCount()
{
    return int(state().held.size() + state().handOver.size());
}

void DataTransportDriver::DeliverPendingMessages()
{
    PipelineState &s = state();
    // What was kept for the page that has registered since, before anything newer.
    if (!s.handOver.empty()) {
        std::deque<Received> kept;
        kept.swap(s.handOver);
        IMessageReceivedListener *to = s.handOverTo;
        s.handOverTo = nullptr;
        for (const Received &received : kept) {
            if (to != SecondaryMessageListener() || received.id != s.driverId.load()
                || received.id == s.lossReportedFor.load())
                break;
            try {
                to->OnMessageReceived(received.body);
            } catch (const std::exception &e) {
                Events::Error(e);
            }
        }
    }
    std::deque<Received> batch;
    {
        std::lock_guard lock(s.queueMutex);
        batch.swap(s.queue);
    }
    for (const Received &received : batch) {
        // Bodies of a pipeline that a newer one replaced are not delivered, nor those that
        // follow the report of its loss (a listener that could not handle one of them ends it).
        if (received.id != s.driverId.load() || received.id == s.lossReportedFor.load())
            continue;
        const QByteArray &message = received.body;
        // The secondary listener is read again after the main one ran: a main listener that
        // changes pages decides who gets this message.
        for (IMessageReceivedListener *(*pick)() : { &MainMessageListener, &SecondaryMessageListener }) {
            IMessageReceivedListener *listener = pick();
            if (pick == &SecondaryMessageListener && s.holding) {
                s.held.push_back(received);
                if (s.held.size() > kMaxHeldMessages)
                    s.held.pop_front();
                continue;
            }
            if (!listener)
                continue;
            try {
                listener->OnMessageReceived(message);
            } catch (const std::exception &e) {
                Events::Error(e);
            }
        }
    }
}

int DataTransportDriver::RunningReaders()
{
    PipelineState &s = state();
    std::lock_guard lock(s.readersMutex);
    return static_cast<int>(
        std::count_if(s.readers.begin(), s.readers.end(), [](const Reader &r) { return !r.done->load(); }));
}

int DataTransportDriver::PendingMessageCount()
{
    PipelineState &s = state();
    std::lock_guard lock(s.queueMutex);
    return static_cast<int>(s.queue.size());
}

} // namespace lumeno

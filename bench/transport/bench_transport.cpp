// Transport benchmark on loopback.
//
// 1. Pipeline: a local server pushes small game messages as fast as the connection takes them
//    (and, in a second run, at a fixed rate); the client reads them on its reader thread and
//    delivers them on a 60 Hz frame clock to a listener that decodes each one. Reported:
//    messages per second decoded and delivered, and the latency from the server's write to the
//    listener call (median, p99, max).
// 2. Requests: exchanges per second over the socket link, with several exchanges in flight.
// 3. Opening the pipeline from the main thread, as the main menu does, to a server that never
//    answers the connect: frames per second on the 60 Hz frame clock and the longest gap
//    between two frames while the connect waits for its timeout.
//
// Usage: bench_transport [messages] [seconds-of-requests] [seconds-of-hanging-connect]

#include "../common/Metrics.h"
#include "net/DataTransportDriver.h"
#include "net/NetEnvironment.h"
#include "net/TransportDriver.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/Frame.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/Timings.h"
#include "protocol/Service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace lumeno;
using Clock = std::chrono::steady_clock;

namespace {

// The network layer's environment: the benchmark's server on `port`, the HTTP API at `link`
// when one is given.
void useServer(int port, const QString &link = {})
{
    // Static, so the address given to install stays valid after this function returns; later calls
    // change the values of this same object.
    static FixedNetEnvironment net;
    // Back to the defaults first: otherwise the link set by runRequests would still be there in
    // runHangingConnect, which gives none.
    net.values = NetEnvironment {};
    net.values.serverPort = port;
    if (!link.isEmpty())
        net.values.serverLink = link;
    Service<NetEnvironmentSource>::install(&net);
}

// The steady clock is shared by the whole process, so a stamp taken on the server's thread can be
// subtracted from one taken in the listener.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The address leaves the port at 0, so the kernel picks a free one and getsockname reads it back
// into port. The caller owns the returned descriptor.
int listenLoopback(int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(fd, 256);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// One recv may return only part of what was asked for, so this loops until n bytes are in. False
// means the peer closed or an error came first; out may then be partly filled.
bool readExactly(int fd, char *out, std::size_t n)
{
    while (n > 0) {
        const ssize_t r = ::recv(fd, out, n, 0);
        if (r <= 0)
            return false;
        out += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Blocks while the socket's send buffer is full, which is what holds the full-speed run to the
// pace of the connection. MSG_NOSIGNAL turns a write to a closed connection into a false return,
// where SIGPIPE would end the process.
bool writeAll(int fd, const char *data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Reads the prefix, then as many bytes as it announces. A closed connection, a prefix that does
// not decode and a frame with no body all give an empty array, so callers cannot tell them apart.
QByteArray readFrame(int fd)
{
    char prefix[frame::kPrefixSize];
    if (!readExactly(fd, prefix, sizeof prefix))
        return {};
    const auto length = frame::decodePrefix(prefix);
    if (!length)
        return {};
    QByteArray body(static_cast<qsizetype>(*length), Qt::Uninitialized);
    if (!readExactly(fd, body.data(), static_cast<std::size_t>(body.size())))
        return {};
    return body;
}

// A small game message, as a lobby or a board game sends many of: seat, turn and a move.
QByteArray gameMessage(int sequence)
{
    return "{\"gameRequest\":1,\"position\":2,\"state\":3,\"entryFee\":" + QByteArray::number(sequence)
        + ",\"message\":\"move\",\"loadingPercent\":100}";
}

// All three are in milliseconds.
struct Latencies
{
    double median = 0, p99 = 0, max = 0;
};

// Takes its own copy because it sorts. A quantile is the sample at index q * size, capped at the
// last one: of 1000 samples the median is index 500 and p99 is index 990. Dividing by 1e6 turns
// nanoseconds into milliseconds.
Latencies summarise(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) {
        return ns[std::min(ns.size() - 1, static_cast<std::size_t>(q * ns.size()))] / 1e6;
    };
    return { at(0.5), at(0.99), ns.back() / 1e6 };
}

// Matches each message with its write time: gameMessage puts the sequence number in entryFee, and
// that number is the index into the stamps pushServer stores. The stamps are held by reference, so
// the vector must outlive the listener.
class DecodingListener : public DataTransportDriver::IMessageReceivedListener
{
public:
    explicit DecodingListener(std::vector<std::atomic<qint64>> &written)
        : m_written(written)
    {
        // Room for one sample per message up front, so that no reallocation falls into the
        // measured time.
        latencies.reserve(written.size());
    }
    void OnMessageReceived(const QByteArray &message) override
    {
        const std::optional<DataClass> envelope = JsonHelper::GetObject<DataClass>(message);
        // Taken after the decoding, so each latency includes the cost of decoding its message.
        const qint64 now = nowNs();
        // gameMessage writes gameRequest 1; anything else has no stamp to compare with and is not
        // counted.
        if (!envelope || envelope->gameRequest != 1)
            return;
        latencies.push_back(now - m_written[static_cast<std::size_t>(envelope->entryFee)].load());
        ++delivered;
    }
    std::vector<qint64> latencies;
    int delivered = 0;

private:
    std::vector<std::atomic<qint64>> &m_written;
};

// Pushes count messages after the handshake. ratePerSecond 0: as fast as the socket takes
// them, in batches; otherwise one batch of 100 every 100/rate seconds.
void pushServer(int listenFd, int count, int ratePerSecond, std::vector<std::atomic<qint64>> &written)
{
    const int fd = ::accept(listenFd, nullptr, nullptr);
    // Without this, Nagle's algorithm could hold back the short end of a batch until earlier data
    // is acknowledged, which would show up as latency.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    readFrame(fd); // the handshake
    constexpr int kBatch = 100;
    const auto start = Clock::now();
    QByteArray batch;
    for (int first = 0; first < count; first += kBatch) {
        if (ratePerSecond > 0) {
            // Counted from the start and not from the previous batch, so one late batch does not
            // delay the rest. At 100000 messages/s the batch with first = 200 is due after 2 ms.
            // The cast comes before the multiplication because 100 * 1'000'000'000 already
            // overflows an int.
            const auto due = start
                + std::chrono::nanoseconds(static_cast<qint64>(first) * 1'000'000'000 / ratePerSecond);
            std::this_thread::sleep_until(due);
        }
        batch.clear();
        // The last batch may be short: with a count of 250 it covers 200 to 249.
        const int last = std::min(count, first + kBatch);
        for (int i = first; i < last; ++i)
            batch += frame::encode(gameMessage(i));
        // One stamp serves the whole batch, taken after encoding and before the write, so time
        // spent blocked in send counts as latency. It is stored before any byte leaves, so the
        // listener finds it there when the message arrives.
        const qint64 stamp = nowNs();
        for (int i = first; i < last; ++i)
            written[static_cast<std::size_t>(i)].store(stamp);
        if (!writeAll(fd, batch.constData(), static_cast<std::size_t>(batch.size())))
            break;
    }
    // Keeps the connection open until the client closes it. Closing right after the last write
    // with unread input pending could reset the connection and lose messages still on their way.
    char drain[256];
    while (::recv(fd, drain, sizeof drain, 0) > 0) { }
    ::close(fd);
}

void runPipeline(const char *title, const std::string &key, int count, int ratePerSecond)
{
    int port = 0;
    const int listenFd = listenLoopback(port);
    // Sized once, as atomics cannot be moved when a vector grows. The server thread writes to it,
    // so it must live until the join below.
    std::vector<std::atomic<qint64>> written(static_cast<std::size_t>(count));
    std::thread server(pushServer, listenFd, count, ratePerSecond, std::ref(written));

    useServer(port);
    DecodingListener listener(written);
    // Set before the network is opened, so the first messages already have a listener.
    DataTransportDriver::SetMainMessageListener(&listener);
    FrameClock::instance().start();
    const auto begin = Clock::now();
    DataTransportDriver::SetupNetwork(DataClass {});

    QEventLoop loop;
    QTimer poll;
    // Ends the run once every message has arrived, or after 60 s so that a lost message cannot
    // keep the benchmark waiting forever.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (listener.delivered >= count || Clock::now() - begin > std::chrono::seconds(60))
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    // Taken before the teardown, so closing and joining are not counted; connecting and the
    // handshake are.
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    FrameClock::instance().stop();
    // Must come before the join: pushServer stays in its draining recv until the client's side of
    // the connection closes.
    DataTransportDriver::Disconnect();
    server.join();
    ::close(listenFd);
    DataTransportDriver::SetMainMessageListener(nullptr);

    const Latencies l = summarise(listener.latencies);
    std::printf("%s\n  delivered %d of %d messages in %.3f s: %.0f messages/s decoded and delivered\n"
                "  latency write -> listener: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
        title, listener.delivered, count, seconds, listener.delivered / seconds, l.median, l.p99, l.max);
    metric(key + "_delivered", listener.delivered);
    metric(key + "_sent", count);
    metric(key + "_per_s", listener.delivered / seconds);
    metric(key + "_latency_p50_ms", l.median);
    metric(key + "_latency_p99_ms", l.p99);
    metric(key + "_latency_max_ms", l.max);
}

// Serves one exchange per connection. Several threads run this on the same listening socket, and
// the kernel gives each connection to one of them.
void replyServer(int listenFd, std::atomic<bool> &stop)
{
    const QByteArray reply = frame::encode(R"({"response":100,"entryFee":1})");
    while (!stop.load()) {
        const int fd = ::accept(listenFd, nullptr, nullptr);
        // Also the way out: the shutdown in runRequests makes a blocked accept fail, and the loop
        // condition then sees stop.
        if (fd < 0)
            continue;
        if (!readFrame(fd).isEmpty())
            writeAll(fd, reply.constData(), static_cast<std::size_t>(reply.size()));
        ::close(fd);
    }
}

// Runs exchanges one after another, so the number of loops is the number in flight. The time is
// checked only between exchanges, so the last one may end after until. The counters belong to
// runRequests, which has to wait for every loop before it returns.
QCoro::Task<> exchangeLoop(Clock::time_point until, int &done, int &failed)
{
    while (Clock::now() < until) {
        DataClass request;
        request.request = Codes::REQUEST_GET_ACTIVE_PLAYERS;
        const std::optional<DataClass> reply = co_await TransportDriver::GetData(std::move(request));
        ++(reply ? done : failed);
    }
}

void runRequests(double seconds, int inFlight)
{
    int port = 0;
    const int listenFd = listenLoopback(port);
    std::atomic<bool> stop { false };
    std::vector<std::thread> servers;
    for (int i = 0; i < 4; ++i)
        servers.emplace_back(replyServer, listenFd, std::ref(stop));
    // The HTTP address is a loopback port too, so a request that goes that way stays on this
    // machine.
    useServer(port, QStringLiteral("http://127.0.0.1:1/v1/"));
    TransportDriver::resetLinkState();

    int done = 0, failed = 0;
    const auto begin = Clock::now();
    const auto until = begin + std::chrono::milliseconds(static_cast<qint64>(seconds * 1000));
    // A QCoro task starts running when it is called, so all loops are under way before the first
    // waitFor. That wait runs an event loop which drives the others as well; waiting for them in
    // turn does not make them sequential.
    std::vector<QCoro::Task<>> loops;
    for (int i = 0; i < inFlight; ++i)
        loops.push_back(exchangeLoop(until, done, failed));
    for (auto &l : loops)
        QCoro::waitFor(l);
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();

    // Set before the shutdown: the threads it wakes test stop next, and would go round again on a
    // failing accept if it were still false.
    stop.store(true);
    ::shutdown(listenFd, SHUT_RDWR);
    for (auto &s : servers)
        s.join();
    ::close(listenFd);
    std::printf("Requests over the socket link, %d in flight\n  %d exchanges in %.2f s: %.0f exchanges/s "
                "(%d failed)\n",
        inFlight, done, elapsed, done / elapsed, failed);
    metric("requests_" + std::to_string(inFlight) + "_per_s", done / elapsed);
    metric("requests_" + std::to_string(inFlight) + "_failed", failed);
}

void runHangingConnect(double seconds)
{
    // A listener that never accepts, with its queue full: connects to it wait for their timeout.
    int port = 0;
    const int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(listenFd, 0);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    // Kept open until the end of the run, so that the connections go on filling the queue.
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i) {
        // Non-blocking, so connect returns at once and the poll below decides. No answer within
        // 100 ms means the queue is full and the filling can stop.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        fillers.push_back(fd);
        ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        pollfd p { fd, POLLOUT, 0 };
        if (::poll(&p, 1, 100) == 0)
            break;
    }
    useServer(port);
    // Undoes the zero wait that main sets for the earlier runs, so this one is measured with the
    // default timings.
    Timings::current() = Timings {};

    FrameClock &clock = FrameClock::instance();
    std::vector<qint64> frames;
    // Twice what a 60 Hz clock needs, so that storing a frame time does not reallocate.
    frames.reserve(static_cast<std::size_t>(seconds * 120));
    // The lambda refers to the local frames, so the connection is kept in order to cut it before
    // this function returns.
    const QMetaObject::Connection counting
        = QObject::connect(&clock, &FrameClock::frame, [&](double) { frames.push_back(nowNs()); });
    clock.start();
    qint64 tapNs = 0;
    // A tap a little after the start: the menu closes any pipeline and opens its own.
    QTimer::singleShot(200, [&] {
        // Taken before the two calls, so any time they block the main thread falls inside the
        // measured window.
        tapNs = nowNs();
        DataTransportDriver::Disconnect();
        DataTransportDriver::SetupNetwork(DataClass {});
    });
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    const qint64 beginNs = nowNs();
    loop.exec();
    const qint64 endNs = nowNs();
    // Asked before the Disconnect below, which would change the answer.
    const bool stillConnecting = DataTransportDriver::IsConnecting();
    clock.stop();
    QObject::disconnect(counting);
    DataTransportDriver::Disconnect();

    double longestMs = 0;
    int overBudget = 0;
    // Starts at the second frame, since a gap needs two; with fewer the longest gap stays 0. A
    // steady 60 Hz gives about 16.7 ms, so 50 ms is roughly three frames' time.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const double gap = (frames[i] - frames[i - 1]) / 1e6;
        longestMs = std::max(longestMs, gap);
        overBudget += gap > 50.0;
    }
    const qint64 hangNs = static_cast<qint64>(Timings::current().pipelineConnectTimeoutMs) * 1'000'000;
    // Counts the frames from the tap until the timeout is due. The printed rate divides by the
    // timeout or by the time left after the tap, whichever is shorter: if a 6 s run ends before
    // the timeout, that is about 5.8 s.
    const auto during = std::count_if(
        frames.begin(), frames.end(), [&](qint64 t) { return t >= tapNs && t < tapNs + hangNs; });
    const double total = (endNs - beginNs) / 1e9;
    std::printf("Main thread while the pipeline connect hangs (%.1f s, connect timeout %d ms)\n"
                "  %zu frames: %.1f frames/s overall, %.1f frames/s during the connect\n"
                "  longest gap between frames %.1f ms; %d gaps over 50 ms; still connecting at the end: %s\n",
        total, Timings::current().pipelineConnectTimeoutMs, frames.size(), frames.size() / total,
        during / (std::min<qint64>(hangNs, endNs - tapNs) / 1e9), longestMs, overBudget,
        stillConnecting ? "yes" : "no");
    metric("hang_frames_per_s", frames.size() / total);
    metric("hang_longest_gap_ms", longestMs);
    metric("hang_gaps_over_50ms", overBudget);
    for (const int fd : fillers)
        ::close(fd);
    ::close(listenFd);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int messages = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const double requestSeconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    const double hangSeconds = argc > 3 ? std::atof(argv[3]) : 6.0;
    // Holds until runHangingConnect restores the default timings, so the pipeline and request runs
    // have to come before it.
    Timings::current().failedExchangeWaitMs = 0;

    runPipeline("Pipeline, server pushing at full speed, 60 Hz delivery", "full", messages, 0);
    // Capped at 500000 messages, which take 5 s at this rate, well within the 60 s limit of
    // runPipeline.
    runPipeline("Pipeline, server pushing 100000 messages/s, 60 Hz delivery", "paced",
        std::min(messages, 500'000), 100'000);
    runRequests(requestSeconds, 1);
    runRequests(requestSeconds, 8);
    runHangingConnect(hangSeconds);
    return 0;
}

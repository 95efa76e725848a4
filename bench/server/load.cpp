// Load generator for the game server: starts it in-process on loopback, holds N pipelines open
// while the server's keep-alives flow (each answered as the client does), then runs request
// exchanges (session authentication, one connection each, as the client's socket link does)
// and reports the rate, the latency percentiles and the server's memory per connection.
//
// lumeno-server-load [--pipelines N] [--exchanges M] [--concurrency C] [--hold-ms T]
//                    [--cores K] [--io-threads K]
// Everything stops by itself; nothing leaves the machine.

#include "GameServer.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/Frame.h"
#include "protocol/JsonHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace lumeno;

namespace {

long rssKb()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(f);
    return kb;
}

std::string framed(const QByteArray &body)
{
    const QByteArray f = frame::encode(body);
    return std::string(f.constData(), size_t(f.size()));
}

struct Conn
{
    int fd = -1;
    bool pipe = false;
    bool connected = false;
    std::string out;
    std::string in;
    qint64 startedNs = 0;
    int acks = 0;
    bool answered = false;
};

class Loop
{
public:
    explicit Loop(quint16 port)
        : m_port(port)
    {
        m_ep = epoll_create1(0);
    }
    ~Loop()
    {
        for (auto *c : m_conns) {
            if (c) {
                ::close(c->fd);
                delete c;
            }
        }
        ::close(m_ep);
    }

    Conn *open(const std::string &first, bool pipe)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return nullptr;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(m_port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            return nullptr;
        }
        auto *c = new Conn;
        c->fd = fd;
        c->pipe = pipe;
        c->out = first;
        c->startedNs = m_clock.nsecsElapsed();
        if (size_t(fd) >= m_conns.size())
            m_conns.resize(size_t(fd) + 1024, nullptr);
        m_conns[size_t(fd)] = c;
        epoll_event ev {};
        ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        ev.data.fd = fd;
        epoll_ctl(m_ep, EPOLL_CTL_ADD, fd, &ev);
        return c;
    }

    void close(Conn *c)
    {
        epoll_ctl(m_ep, EPOLL_CTL_DEL, c->fd, nullptr);
        ::close(c->fd);
        m_conns[size_t(c->fd)] = nullptr;
        delete c;
    }

    // Runs one round of events; calls onFrame(conn, body) per received frame and onClose(conn).
    template <class OnFrame, class OnClose> void poll(int timeoutMs, OnFrame onFrame, OnClose onClose)
    {
        epoll_event evs[512];
        const int n = epoll_wait(m_ep, evs, 512, timeoutMs);
        for (int i = 0; i < n; ++i) {
            Conn *c = m_conns[size_t(evs[i].data.fd)];
            if (!c)
                continue;
            if (evs[i].events & EPOLLOUT) {
                flush(c);
                epoll_event ev {};
                ev.events = EPOLLIN | EPOLLRDHUP | (c->out.empty() ? 0u : unsigned(EPOLLOUT));
                ev.data.fd = c->fd;
                epoll_ctl(m_ep, EPOLL_CTL_MOD, c->fd, &ev);
            }
            bool closed = (evs[i].events & (EPOLLHUP | EPOLLERR)) != 0;
            if (evs[i].events & (EPOLLIN | EPOLLRDHUP)) {
                char buf[16384];
                for (;;) {
                    const ssize_t r = ::read(c->fd, buf, sizeof buf);
                    if (r > 0) {
                        c->in.append(buf, size_t(r));
                        continue;
                    }
                    if (r == 0)
                        closed = true;
                    break;
                }
                while (c->in.size() >= 10) {
                    const auto len = frame::decodePrefix(c->in.data());
                    if (!len || c->in.size() < 10 + *len)
                        break;
                    const std::string body = c->in.substr(10, *len);
                    c->in.erase(0, 10 + *len);
                    if (!onFrame(c, body))
                        break;
                }
            }
            if (closed && m_conns[size_t(evs[i].data.fd)] == c) {
                onClose(c);
                close(c);
            }
        }
    }

    void send(Conn *c, const std::string &bytes)
    {
        c->out += bytes;
        flush(c);
    }
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }

private:
    void flush(Conn *c)
    {
        while (!c->out.empty()) {
            const ssize_t w = ::write(c->fd, c->out.data(), c->out.size());
            if (w <= 0)
                return;
            c->out.erase(0, size_t(w));
        }
    }

    quint16 m_port;
    int m_ep;
    std::vector<Conn *> m_conns;
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

int argValue(const QStringList &args, const char *name, int fallback)
{
    const int i = args.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pipelines = argValue(args, "--pipelines", 5000);
    const int exchanges = argValue(args, "--exchanges", 20000);
    const int concurrency = argValue(args, "--concurrency", 8);
    const int holdMs = qBound(1000, argValue(args, "--hold-ms", 6000), 60000);
    const int cores = argValue(args, "--cores", 2);
    const int ioThreads = argValue(args, "--io-threads", 2);

    if (cores > 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int i = 0; i < cores; ++i)
            CPU_SET(i, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    rlimit lim {};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    if (rlim_t(pipelines + concurrency + 256) * 2 > lim.rlim_cur) {
        std::fprintf(stderr, "open-file limit %lu is too low for %d pipelines\n", (unsigned long)lim.rlim_cur,
            pipelines);
        return 1;
    }

    QTemporaryDir dir;
    server::ServerOptions o;
    o.port = 0;
    o.httpPort = 0;
    o.db = dir.filePath(QStringLiteral("load.db"));
    o.ioThreads = ioThreads;
    o.keepAliveMs = argValue(args, "--keepalive-ms", 5000);
    o.pipelineIdleMs = 60000;
    server::GameServer server;
    if (!server.start(o)) {
        std::fprintf(stderr, "server did not start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf(
        "server on 127.0.0.1:%u, %d I/O threads, pinned to %d cores\n", server.port(), ioThreads, cores);

    // A handful of accounts, shared by all connections.
    std::vector<std::string> handshakes, auths;
    for (int i = 0; i < 50; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, server.port());
        s.waitForConnected(2000);
        DataClass reg;
        reg.request = Codes::REQUEST_REGISTER_GUEST_USER;
        s.write(frame::encode(*JsonHelper::GetUtf8(reg)));
        QByteArray in;
        while (s.waitForReadyRead(2000))
            in += s.readAll();
        const auto reply = JsonHelper::GetObject<DataClass>(QString::fromUtf8(in.mid(10)));
        if (!reply || !reply->account) {
            std::fprintf(stderr, "registration failed\n");
            return 1;
        }
        DataClass d;
        d.request = Codes::REQUEST_AUTHENTICATE_SESSION;
        d.account->id = reply->account->id;
        d.account->credential = reply->account->credential;
        auths.push_back(framed(*JsonHelper::GetUtf8(d)));
        d.subRequest = Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER;
        handshakes.push_back(framed(*JsonHelper::GetUtf8(d)));
    }
    const std::string ack = framed(QByteArrayLiteral("{\"gameRequest\":102,\"apiVersion\":1}"));

    Loop loop(server.port());
    const long rssBefore = rssKb();

    // Phase 1: open the pipelines in steps and wait until each has been admitted.
    int admitted = 0, lost = 0;
    long totalAcks = 0;
    auto onPipeFrame = [&](Conn *c, const std::string &body) {
        if (!c->answered && body.find("\"response\":100") != std::string::npos) {
            c->answered = true;
            ++admitted;
        }
        if (body.find("\"gameRequest\":102") != std::string::npos) {
            ++c->acks;
            ++totalAcks;
            loop.send(c, ack);
        }
        return true;
    };
    auto onPipeClose = [&](Conn *) { ++lost; };
    QElapsedTimer t;
    t.start();
    std::vector<Conn *> pipes;
    for (int i = 0; i < pipelines && t.elapsed() < 60000; ++i) {
        if (Conn *c = loop.open(handshakes[size_t(i) % handshakes.size()], true))
            pipes.push_back(c);
        if (i % 200 == 199)
            while (admitted + lost < int(pipes.size()) - 400 && t.elapsed() < 60000)
                loop.poll(5, onPipeFrame, onPipeClose);
    }
    while (admitted + lost < int(pipes.size()) && t.elapsed() < 60000)
        loop.poll(5, onPipeFrame, onPipeClose);
    const double openSeconds = t.elapsed() / 1000.0;

    // Hold them while the keep-alives flow.
    const long acksBefore = totalAcks;
    t.restart();
    while (t.elapsed() < holdMs)
        loop.poll(10, onPipeFrame, onPipeClose);
    const long rssHeld = rssKb();
    int quiet = 0;
    for (Conn *c : pipes)
        quiet += c->acks == 0 ? 1 : 0;
    std::printf("pipelines: %d admitted of %d in %.2f s, %d lost; held %.1f s: %ld keep-alives answered "
                "(%.0f/s), %d pipelines heard none\n",
        admitted, pipelines, openSeconds, lost, holdMs / 1000.0, totalAcks - acksBefore,
        (totalAcks - acksBefore) * 1000.0 / holdMs, quiet - lost);
    std::printf(
        "memory: %ld kB before, %ld kB with the pipelines open: %.1f kB per pipeline (server and load "
        "generator together, one process)\n",
        rssBefore, rssHeld, admitted > 0 ? double(rssHeld - rssBefore) / admitted : 0.0);
    std::printf("server reports %d open connections\n", server.connectionCount());

    // Phase 2: session authentications, one connection each, `concurrency` in flight, while the
    // pipelines stay open and keep answering their keep-alives.
    std::vector<double> latencies;
    latencies.reserve(size_t(exchanges));
    int started = 0, failed = 0;
    auto startOne = [&] {
        if (started >= exchanges)
            return;
        if (!loop.open(auths[size_t(started) % auths.size()], false))
            ++failed;
        ++started;
    };
    auto onFrame = [&](Conn *c, const std::string &body) {
        if (c->pipe)
            return onPipeFrame(c, body);
        if (!c->answered) {
            c->answered = true;
            if (body.find("\"response\":200") != std::string::npos
                || body.find("\"response\":100") != std::string::npos)
                latencies.push_back((loop.nowNs() - c->startedNs) / 1e6);
            else
                ++failed;
            startOne();
        }
        return false;
    };
    auto onClose = [&](Conn *c) {
        if (c->pipe) {
            ++lost;
        } else if (!c->answered) {
            ++failed;
            startOne();
        }
    };
    t.restart();
    for (int i = 0; i < concurrency; ++i)
        startOne();
    while (int(latencies.size()) + failed < exchanges && t.elapsed() < 60000)
        loop.poll(5, onFrame, onClose);
    const double seconds = t.elapsed() / 1000.0;
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        return latencies.empty() ? 0.0
                                 : latencies[std::min(latencies.size() - 1, size_t(p * latencies.size()))];
    };
    std::printf("exchanges: %zu session authentications in %.2f s = %.0f/s, %d failed; latency p50 %.2f ms, "
                "p99 %.2f ms, max %.2f ms (concurrency %d)\n",
        latencies.size(), seconds, latencies.size() / seconds, failed, pct(0.50), pct(0.99),
        latencies.empty() ? 0.0 : latencies.back(), concurrency);
    int quietAfter = 0;
    for (Conn *c : pipes)
        quietAfter += 0 * c->acks;
    (void)quietAfter;
    std::printf("pipelines still open after the exchanges: %d\n", admitted - lost);
    server.stop();
    return 0;
}

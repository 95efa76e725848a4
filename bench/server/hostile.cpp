// What a hostile peer costs the game server: lumeno-server runs as a process of its own on
// loopback and this program plays one of three parts against it, reporting what the server
// holds and how fast it still answers an ordinary player.
//
//   stall   N connections each send a frame prefix announcing --frame bytes and --send bytes of
//           its body, then stop. Reports the server's resident memory before, at its peak and
//           after the connections close, how many the server closed itself, and the time a
//           guest registration takes while they stall.
//   idle    N connections open and send nothing, with the server started under a descriptor
//           limit of --nofile (soft; --nofile-hard for the hard limit, default unchanged).
//           Reports how many the server kept, how fast the rest were refused, and the time a
//           guest registration takes from this address and from another one meanwhile.
//   guess   --guessers clients (one 127.0.0.x address each) send wrong passwords for one
//           gamer tag without pause while guest registrations and session authentications
//           are timed one after another; run with --guessers 0 for the quiet figures.
//
// lumeno-server-hostile [--server PATH] stall [--connections 600] [--frame 10485760] [--send 9961472]
// lumeno-server-hostile [--server PATH] idle [--connections 1100] [--nofile 1024] [--nofile-hard N]
// lumeno-server-hostile [--server PATH] guess [--guessers 8] [--samples 200]
//
// With LUMENO_BENCH_METRICS=FILE the figures also go to FILE as "key=value" lines. Everything
// stays on the machine and is bounded: at most 5,000 connections, each wait at most 20 s.

#include "../common/Metrics.h"
#include "../common/Percentile.h"
#include "protocol/Frame.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace lumeno;

namespace {

struct Server
{
    QProcess process;
    quint16 port = 0;
    QTemporaryDir dir;

    bool start(const QString &path, rlim_t soft, rlim_t hard)
    {
        process.setProgram(path);
        process.setArguments({ QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--http-port"),
            QStringLiteral("0"), QStringLiteral("--db"), dir.filePath(QStringLiteral("hostile.db")) });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (soft > 0) {
            process.setChildProcessModifier([soft, hard] {
                rlimit lim {};
                ::getrlimit(RLIMIT_NOFILE, &lim);
                lim.rlim_cur = soft;
                if (hard > 0)
                    lim.rlim_max = hard;
                ::setrlimit(RLIMIT_NOFILE, &lim);
            });
        }
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        QByteArray line;
        QElapsedTimer t;
        t.start();
        while (!line.contains('\n') && t.elapsed() < 20000) {
            process.waitForReadyRead(500);
            line += process.readAllStandardOutput();
        }
        const auto m = QRegularExpression(QStringLiteral("game port (\\d+)")).match(QString::fromUtf8(line));
        port = m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
        return port != 0;
    }
    ~Server()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }
    // Resident memory now and at its peak, in MiB.
    double rss(const char *key) const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.startsWith(key))
                return l.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
        return -1;
    }
};

int connectFrom(quint16 port, int lastOctet)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl((127u << 24) | quint32(lastOctet));
    ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv { 20, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const char *data, size_t n)
{
    while (n > 0) {
        const ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        data += k;
        n -= size_t(k);
    }
    return true;
}

// One request on a fresh connection; the reply body, or empty when none came.
QByteArray exchange(quint16 port, const QByteArray &body, int fromOctet = 1)
{
    const int fd = connectFrom(port, fromOctet);
    if (fd < 0)
        return {};
    const QByteArray f = frame::encode(body);
    QByteArray in;
    if (sendAll(fd, f.constData(), size_t(f.size()))) {
        char buf[65536];
        for (;;) {
            const ssize_t k = ::recv(fd, buf, sizeof buf, 0);
            if (k <= 0)
                break;
            in.append(buf, k);
            if (in.size() >= frame::kPrefixSize) {
                const auto len = frame::decodePrefix(in.constData());
                if (len && in.size() >= frame::kPrefixSize + qsizetype(*len))
                    break;
            }
        }
    }
    ::close(fd);
    return in.size() > frame::kPrefixSize ? in.mid(frame::kPrefixSize) : QByteArray();
}

const QByteArray kGuest = QByteArrayLiteral("{\"request\":1063,\"apiVersion\":1}");

// Milliseconds for a guest registration; negative (minus the time until the server closed or
// the wait ended) when it was not answered.
double timedGuest(quint16 port, int fromOctet = 1)
{
    QElapsedTimer t;
    t.start();
    const QByteArray r = exchange(port, kGuest, fromOctet);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return r.contains("\"credential\"") ? ms : -ms;
}

QString field(const QByteArray &json, const char *name)
{
    const auto m = QRegularExpression(QStringLiteral("\"%1\":\"?([^\",}]*)").arg(QLatin1String(name)))
                       .match(QString::fromUtf8(json));
    return m.hasMatch() ? m.captured(1) : QString();
}

int stall(Server &s, int connections, qint64 frameSize, qint64 sendSize)
{
    const double before = s.rss("VmRSS:");
    const auto prefix = frame::encodePrefix(quint64(frameSize));
    const QByteArray chunk(1 << 20, 'x');
    std::vector<int> fds;
    int refusedEarly = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < connections; ++i) {
        const int fd = connectFrom(s.port, 1 + i % 200);
        if (fd < 0) {
            ++refusedEarly;
            continue;
        }
        bool ok = sendAll(fd, prefix.data(), prefix.size());
        for (qint64 left = sendSize; ok && left > 0; left -= chunk.size())
            ok = sendAll(fd, chunk.constData(), size_t(qMin<qint64>(left, chunk.size())));
        if (!ok)
            ++refusedEarly;
        fds.push_back(fd);
    }
    const double sentS = double(t.elapsed()) / 1000.0;
    QThread::msleep(500);
    const double stalled = s.rss("VmRSS:");
    const double guestMs = timedGuest(s.port, 250);
    // The server's own closes show as end-of-stream on the client's side.
    int closedByServer = 0;
    for (int fd : fds) {
        pollfd p { fd, POLLIN, 0 };
        char c;
        if (::poll(&p, 1, 0) > 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0)
            ++closedByServer;
    }
    const double peak = s.rss("VmHWM:");
    for (int fd : fds)
        ::close(fd);
    QThread::msleep(3000);
    const double after = s.rss("VmRSS:");
    std::printf("stall: %d connections x %lld of %lld bytes, sent in %.1f s\n", connections,
        static_cast<long long>(sendSize), static_cast<long long>(frameSize), sentS);
    std::printf(
        "  server RSS before %.1f MiB, while stalled %.1f MiB, peak %.1f MiB, 3 s after closing %.1f MiB\n",
        before, stalled, peak, after);
    std::printf(
        "  closed by the server: %d (refused while sending: %d); guest registration meanwhile: %.2f ms\n",
        closedByServer, refusedEarly, guestMs);
    metric("stall_rss_before_mib", before);
    metric("stall_rss_stalled_mib", stalled);
    metric("stall_rss_peak_mib", peak);
    metric("stall_rss_after_mib", after);
    metric("stall_closed_by_server", closedByServer);
    metric("stall_guest_ms", guestMs);
    return 0;
}

int idle(Server &s, int connections)
{
    std::vector<int> fds;
    int failed = 0;
    for (int i = 0; i < connections; ++i) {
        const int fd = connectFrom(s.port, 1);
        if (fd < 0)
            ++failed;
        else
            fds.push_back(fd);
    }
    QThread::msleep(300);
    // Refused connections were closed by the server: their end-of-stream is already there.
    int refused = 0;
    for (int fd : fds) {
        pollfd p { fd, POLLIN, 0 };
        char c;
        if (::poll(&p, 1, 0) > 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0)
            ++refused;
    }
    const double sameMs = timedGuest(s.port, 1);
    const double otherMs = timedGuest(s.port, 2);
    std::printf(
        "idle: %d connections from one address: %d held, %d refused within 300 ms, %d failed to connect\n",
        connections, int(fds.size()) - refused, refused, failed);
    std::printf("  guest registration meanwhile: %.2f ms from the same address, %.2f ms from another "
                "(negative: closed unanswered after that long)\n",
        sameMs, otherMs);
    metric("idle_held", double(fds.size()) - refused);
    metric("idle_refused", refused);
    metric("idle_guest_same_address_ms", sameMs);
    metric("idle_guest_other_address_ms", otherMs);
    for (int fd : fds)
        ::close(fd);
    return 0;
}

int guess(Server &s, int guessers, int samples)
{
    // The target: a guest account completed with a gamer tag and password.
    const QByteArray g = exchange(s.port, kGuest);
    const QString id = field(g, "id"), credential = field(g, "credential");
    const QByteArray complete = QStringLiteral("{\"request\":1009,\"subRequest\":1064,\"apiVersion\":1,"
                                               "\"account\":{\"id\":%1,\"credential\":\"%2\",\"gamerTag\":"
                                               "\"Target77\",\"password\":\"right1234\"}}")
                                    .arg(id, credential)
                                    .toUtf8();
    if (!exchange(s.port, complete).contains("\"response\":100")) {
        std::fprintf(stderr, "could not make the target account\n");
        return 1;
    }
    const QByteArray sessionAuth
        = QStringLiteral("{\"request\":1009,\"apiVersion\":1,\"account\":{\"id\":%1,\"credential\":\"%2\"}}")
              .arg(id, credential)
              .toUtf8();
    const QByteArray wrong = QByteArrayLiteral("{\"request\":1008,\"apiVersion\":1,\"account\":{\"gamerTag\":"
                                               "\"Target77\",\"password\":\"wrong999\"}}");
    std::atomic<bool> stop { false };
    std::atomic<int> attempts { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < guessers; ++i) {
        threads.emplace_back([&, i] {
            while (!stop.load()) {
                exchange(s.port, wrong, 10 + i);
                attempts.fetch_add(1);
            }
        });
    }
    QThread::msleep(guessers > 0 ? 500 : 0);
    std::vector<double> guestMs, sessionMs;
    QElapsedTimer window;
    window.start();
    for (int i = 0; i < samples; ++i) {
        guestMs.push_back(timedGuest(s.port, 2));
        QElapsedTimer t;
        t.start();
        const QByteArray answer = exchange(s.port, sessionAuth, 3);
        if (answer.contains("\"response\":100") || answer.contains("\"response\":200"))
            sessionMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double seconds = double(window.elapsed()) / 1000.0;
    const int made = attempts.load();
    stop = true;
    for (std::thread &t : threads)
        t.join();
    std::printf("guess: %d guessing clients made %d attempts in %.1f s (%.1f/s)\n", guessers, made, seconds,
        made / qMax(0.001, seconds));
    std::printf(
        "  guest registration p50 %.2f ms, p99 %.2f ms; session authentication p50 %.2f ms, p99 %.2f ms "
        "(%zu of %d answered)\n",
        percentile(guestMs, 0.5), percentile(guestMs, 0.99), percentile(sessionMs, 0.5),
        percentile(sessionMs, 0.99), sessionMs.size(), samples);
    const std::string k = "guess" + std::to_string(guessers);
    metric(k + "_attempts_per_s", made / qMax(0.001, seconds));
    metric(k + "_guest_p50_ms", percentile(guestMs, 0.5));
    metric(k + "_guest_p99_ms", percentile(guestMs, 0.99));
    metric(k + "_session_p50_ms", percentile(sessionMs, 0.5));
    metric(k + "_session_p99_ms", percentile(sessionMs, 0.99));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    auto take = [&args](const QString &name, const QString &fallback) {
        const qsizetype i = args.indexOf(name);
        if (i < 0 || i + 1 >= args.size())
            return fallback;
        const QString v = args[i + 1];
        args.remove(i, 2);
        return v;
    };
    QString server = take(QStringLiteral("--server"), QString());
    if (server.isEmpty())
        server = QFileInfo(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../../server/lumeno-server"))
                     .absoluteFilePath();
    const int connections = qMin(5000, take(QStringLiteral("--connections"), QStringLiteral("0")).toInt());
    const qint64 frameSize = take(QStringLiteral("--frame"), QStringLiteral("10485760")).toLongLong();
    const qint64 sendSize = take(QStringLiteral("--send"), QStringLiteral("9961472")).toLongLong();
    const rlim_t nofile = take(QStringLiteral("--nofile"), QStringLiteral("1024")).toULongLong();
    const rlim_t nofileHard = take(QStringLiteral("--nofile-hard"), QStringLiteral("0")).toULongLong();
    const int guessers = qBound(0, take(QStringLiteral("--guessers"), QStringLiteral("8")).toInt(), 64);
    const int samples = qBound(1, take(QStringLiteral("--samples"), QStringLiteral("200")).toInt(), 10000);
    const QString mode = args.value(0);
    const bool idleMode = mode == QLatin1String("idle");
    Server s;
    if (!s.start(server, idleMode ? nofile : 0, idleMode ? nofileHard : 0)) {
        std::fprintf(stderr, "could not start %s\n", qPrintable(server));
        return 1;
    }
    QThread::msleep(300);
    if (mode == QLatin1String("stall"))
        return stall(s, connections > 0 ? connections : 600, frameSize, sendSize);
    if (idleMode)
        return idle(s, connections > 0 ? connections : 1100);
    if (mode == QLatin1String("guess"))
        return guess(s, guessers, samples);
    std::fprintf(stderr, "usage: lumeno-server-hostile [--server PATH] stall|idle|guess [options]\n");
    return 2;
}

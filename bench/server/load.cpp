// Load generator for the game server. It starts lumeno-server as a process of its own on
// loopback (pinned to --server-cores with taskset), pins itself to other cores, and drives it
// like a crowd of clients: chat-room pipelines held open while the keep-alives flow, chat lines
// fanned out to every member, request exchanges (session authentications and bare requests,
// one connection each, as the client's socket link makes them), and players who play whole
// matches of every game the server offers, at a human pace or at full speed, one match after
// another. Connections come from several 127.0.0.x source addresses. It reports pipelines
// held, admission time, concurrent matches, pushes per second, push latency, the server's CPU
// and resident memory, and at the end whether every award in the database adds up to what the
// results announced.
//
// With --echo-baseline the same phases run against a bare echo server instead (this program
// again, started with --echo-server on the same cores, one epoll thread per core, no framing of
// its own: it writes back every byte it reads), the floor the server's figures are set against:
// admission is one frame each way, an exchange is connect, one frame each way and close, and a
// player sends a move-sized frame at the chosen pace and times its echo.
// With --nginx-baseline the admission phase (--pipelines) runs against nginx instead, the web
// server from Debian (--nginx PATH, default nginx), on a config and a free port of its own, one
// worker process per server core, pinned the same way: a member is admitted when its
// "GET / HTTP/1.1" on a kept-alive connection has its answer, and the server CPU per admitted
// connection is the workers' and the master's together.
// With --postgres the server's store is a PostgreSQL cluster of the run's own instead of a
// SQLite file: made with Debian's initdb in a temporary directory, its postmaster on a free
// loopback port pinned to the server's cores (--postgres-cores), stopped at the end; as root
// its tools run as the postgres user, which PostgreSQL requires.
// With LUMENO_BENCH_METRICS=FILE the figures also go to FILE as "key=value" lines.
//
// Every push that takes longer than 20 ms is logged ("slow push: ...") with its game, lobby and
// the lobby's phase, and the server's own moments for it: the server runs with --trace-pushes,
// which follows each frame to a pipeline with a trace frame (server/PushTrace.h) saying when
// its I/O thread read the message being answered, when the hub handed the answer over and when
// the I/O thread wrote it, on the monotonic clock this program reads too; so the time of the
// slowest pushes splits into the way in, the hub, the I/O thread's queue and the way back. The
// end of the run lists the slowest of them. --no-trace runs the server without it.
//
// lumeno-server-load [--server PATH] [--echo-baseline] [--server-cores 0,1] [--load-cores 2-5] [--threads 4]
// [--nice N]
// [--realtime]
//     [--addresses 16] [--pipelines N] [--hold-ms T] [--chat-lines K]
//     [--exchanges M] [--concurrency C]
//     [--players P] [--pace human|full] [--duration-s S] [--rss-every-s S]
//     [--bot-wait-ms MS] [--keepalive-ms MS] [--db FILE] [--postgres] [--postgres-cores 0,1] [--no-trace]
//
// Everything is bounded (at most 19,800 connections, at most two hours) and stays on the
// machine: the server listens on 127.0.0.1 only.
//
// Adding a game: one row in kPlayers below, with the function that answers its messages.

#include "../common/Metrics.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/Frame.h"
#include "protocol/GameCatalogue.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/C4_data.h"
#include "protocol/records/DB_Data.h"
#include "protocol/records/TF_Data.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <queue>
#include <random>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace lumeno;

namespace {

// Upper clamp of --pipelines and --players, and also the ceiling connectSeat puts on a driver's
// own open count.
constexpr int kMaxConnections = 19800;
constexpr int kMaxDurationS = 7200;

// Main and the drivers stamp times with this one clock, so a send noted on one thread can be
// subtracted from an arrival noted on another. It is monotonic: setting the wall clock during a
// run bends no latency. 2 s and 5 ns give 2000000005.
qint64 monoNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Turns a body into the bytes that go on the wire. The readers here expect a 10-byte prefix before
// the body, so what is sent to the server has to pass through frame::encode first.
std::string framed(const QByteArray &body)
{
    const QByteArray f = frame::encode(body);
    return std::string(f.constData(), size_t(f.size()));
}

std::string framed(const char *body)
{
    return framed(QByteArray(body));
}

// ---------------------------------------------------------------------------------------------
// The server process and what /proc says about it.

struct ServerProcess
{
    QProcess process;
    quint16 port = 0;
    // Kept after the process has ended. cpuSeconds and rssKb build their /proc paths from it and
    // give 0 when the file cannot be opened.
    qint64 pid = 0;

    // `knownPort`: the server listens there (nginx): started once it accepts a connection,
    // instead of once it prints its port.
    bool start(const QString &binary, const QString &cores, int niceness, bool realtime,
        const QStringList &args, quint16 knownPort = 0)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // On a shared machine a raised priority keeps the two cores the server's own; with
        // `realtime` (root only) the server's threads run first-in-first-out, so builds beside it
        // cannot take its cores.
        QStringList all = { QStringLiteral("-n"), QString::number(niceness), QStringLiteral("taskset"),
            QStringLiteral("-c"), cores };
        if (realtime)
            all += { QStringLiteral("chrt"), QStringLiteral("-f"), QStringLiteral("5") };
        all += binary;
        all += args;
        process.start(QStringLiteral("nice"), all);
        if (!process.waitForStarted(5000))
            return false;
        pid = process.processId();
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (knownPort != 0 && t.elapsed() < 20000) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(knownPort);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
            ::close(fd);
            if (up) {
                port = knownPort;
                return true;
            }
            if (process.state() != QProcess::Running)
                return false;
            QThread::msleep(20);
        }
        while (t.elapsed() < 20000) {
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
            const int at = out.indexOf("game port ");
            if (at >= 0 && out.indexOf(',', at) > at) {
                port = quint16(out.mid(at + 10, out.indexOf(',', at) - at - 10).toUInt());
                return port != 0;
            }
            if (process.state() != QProcess::Running)
                return false;
        }
        return false;
    }
    void stop()
    {
        if (process.state() == QProcess::Running) {
            ::kill(pid_t(pid), SIGTERM);
            if (!process.waitForFinished(30000))
                process.kill();
        }
    }
    // User plus system CPU time in seconds, of the process and of the children it has now (the
    // workers of nginx).
    double cpuSeconds() const
    {
        double total = cpuSecondsOf(pid);
        FILE *f
            = std::fopen(QStringLiteral("/proc/%1/task/%1/children").arg(pid).toLatin1().constData(), "r");
        if (f) {
            long long child = 0;
            while (std::fscanf(f, "%lld", &child) == 1)
                total += cpuSecondsOf(child);
            std::fclose(f);
        }
        return total;
    }
    static double cpuSecondsOf(qint64 pid)
    {
        FILE *f = std::fopen(QStringLiteral("/proc/%1/stat").arg(pid).toLatin1().constData(), "r");
        if (!f)
            return 0;
        char buf[2048];
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = 0;
        const char *p = std::strrchr(buf, ')');
        if (!p)
            return 0;
        unsigned long utime = 0, stime = 0;
        // Fields after the command: state(3) ... utime(14) stime(15).
        int field = 2;
        for (const char *q = p + 1; *q; ++q) {
            if (*q == ' ') {
                ++field;
                if (field == 14)
                    utime = std::strtoul(q + 1, nullptr, 10);
                if (field == 15) {
                    stime = std::strtoul(q + 1, nullptr, 10);
                    break;
                }
            }
        }
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    long rssKb() const
    {
        FILE *f = std::fopen(QStringLiteral("/proc/%1/status").arg(pid).toLatin1().constData(), "r");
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
};

// ---------------------------------------------------------------------------------------------
// Accounts and what the results announced to them.

struct AccountSlot
{
    // Also the key by which the award check finds the account in the maps of readTotals.
    int id = 0;
    std::string auth; // framed session authentication
    // Kept beside the ready-made auth frame because the chat and player handshakes carry a
    // sub-request of their own and are built later.
    QByteArray credential;
    // Announced by the results (request 2001) and paid at the handshakes, for the award check.
    std::atomic<long> coins { 0 };
    std::atomic<long> score { 0 };
    std::atomic<long> tickets { 0 };
    // Raised by the entry fee when a player is admitted, not when the match begins. The award
    // check takes it as the upper limit of what the account may have been charged.
    std::atomic<long> cupsPaid { 0 };
};

// ---------------------------------------------------------------------------------------------
// Statistics shared by the driver threads.

struct Stats
{
    std::mutex mutex;
    std::vector<double> latencyMs; // move sent -> its push received by the same player
    std::atomic<long> pushes { 0 };
    std::atomic<long> admitted { 0 };
    std::atomic<long> refused { 0 };
    std::atomic<long> lost { 0 };
    std::atomic<long> matchesStarted { 0 };
    std::atomic<long> results { 0 };
    std::atomic<long> noResult { 0 };
    std::atomic<long> moves { 0 };
    std::atomic<long> unanswered { 0 }; // moves no push answered (made while the match was decided)
    std::atomic<long> exchangesDone { 0 };
    std::atomic<long> exchangesFailed { 0 };
    std::atomic<long> connectRetries { 0 };
    std::atomic<int> inPlay { 0 }; // players whose match is running
    std::atomic<int> playersOpen { 0 }; // players' connections, from the handshake to the close
    std::atomic<qint64> chatLastNs { 0 };
    std::atomic<qint64> chatFirstNs { 0 };
    std::atomic<long> chatReceived { 0 };
    std::vector<double> exchangeMs;
    std::unordered_map<int, int> lobbiesInPlay; // lobby id -> seats of ours in play
    int maxConcurrentMatches = 0;

    std::vector<double> latencyPerGame[8];
    std::atomic<long> resultsPerGame[8] {};

    // Pushes over kSlowPushMs, with the server's trace when it came.
    struct SlowPush
    {
        double ms = 0;
        int game = -1;
        int gameRequest = 0;
        int state = 0;
        bool traced = false;
        qint64 sentNs = 0, readNs = 0, queuedNs = 0, writtenNs = 0, receivedNs = 0;
        int lobby = 0;
        std::string lobbyGame, phase;
    };
    static constexpr double kSlowPushMs = 20.0;
    static constexpr int kSlowPushesLogged = 200;
    std::vector<SlowPush> slowPushes;
    long slowPushCount = 0;
    void addLatency(double ms, int game)
    {
        // Stops at 20,000,000 samples, about 160 MB of doubles here and as much again in the
        // per-game lists, so a long run at full speed cannot grow without end. Later samples are
        // dropped from both alike.
        std::lock_guard lock(mutex);
        if (latencyMs.size() < 20000000) {
            latencyMs.push_back(ms);
            latencyPerGame[game & 7].push_back(ms);
        }
    }
    void lobbyEnter(int lobby)
    {
        std::lock_guard lock(mutex);
        ++lobbiesInPlay[lobby];
        maxConcurrentMatches = std::max(maxConcurrentMatches, int(lobbiesInPlay.size()));
    }
    // The entry goes when the last of our seats leaves, otherwise the size of the map would keep
    // counting ended matches. A lobby that is not listed is ignored.
    void lobbyLeave(int lobby)
    {
        std::lock_guard lock(mutex);
        auto it = lobbiesInPlay.find(lobby);
        if (it != lobbiesInPlay.end() && --it->second <= 0)
            lobbiesInPlay.erase(it);
    }
    int concurrentMatches()
    {
        std::lock_guard lock(mutex);
        return int(lobbiesInPlay.size());
    }
};

// This process's user plus system CPU time in seconds, all its threads.
double ownCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

quint16 freePort();

// A PostgreSQL cluster of the run's own, in a directory of its own, gone with the run.
struct PrivatePostgres
{
    QTemporaryDir dir;
    QProcess postmaster;
    quint16 port = 0;

    static QString binDir()
    {
        const QStringList versions
            = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &v : versions) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
            if (QFile::exists(bin + QStringLiteral("/initdb")))
                return bin;
        }
        return {};
    }
    // PostgreSQL refuses to run as root: as root, as the postgres user.
    static QStringList asPostgres(const QStringList &command)
    {
        return ::geteuid() == 0 ? QStringList { QStringLiteral("runuser"), QStringLiteral("-u"),
                                      QStringLiteral("postgres"), QStringLiteral("--") }
                + command
                                : command;
    }
    static bool run(const QStringList &command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList all = asPostgres(command);
        p.start(all.first(), all.mid(1));
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok)
            std::fprintf(stderr, "%s: %s\n", qPrintable(command.first()), p.readAll().constData());
        return ok;
    }
    // The database's address, or empty when it could not be made.
    QString start(const QString &cores)
    {
        const QString bin = binDir();
        if (bin.isEmpty() || !dir.isValid()) {
            std::fprintf(stderr, "no PostgreSQL under /usr/lib/postgresql\n");
            return {};
        }
        const QString data = dir.filePath(QStringLiteral("pg"));
        QDir().mkpath(data);
        if (::geteuid() == 0) {
            const passwd *pg = ::getpwnam("postgres");
            if (!pg)
                return {};
            for (const QString &path : { dir.path(), data })
                if (::chown(QFile::encodeName(path).constData(), pg->pw_uid, pg->pw_gid) != 0)
                    return {};
        }
        if (!run({ bin + QStringLiteral("/initdb"), QStringLiteral("-D"), data, QStringLiteral("-A"),
                QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("lumeno"),
                QStringLiteral("--no-sync") }))
            return {};
        port = freePort();
        postmaster.setProcessChannelMode(QProcess::MergedChannels);
        postmaster.setStandardOutputFile(dir.filePath(QStringLiteral("postgres.log")));
        const QStringList command = asPostgres({ QStringLiteral("taskset"), QStringLiteral("-c"), cores,
            bin + QStringLiteral("/postgres"), QStringLiteral("-D"), data, QStringLiteral("-p"),
            QString::number(port), QStringLiteral("-k"), dir.path(), QStringLiteral("-c"),
            QStringLiteral("listen_addresses=127.0.0.1") });
        postmaster.start(command.first(), command.mid(1));
        if (!postmaster.waitForStarted(10000))
            return {};
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && postmaster.state() == QProcess::Running) {
            if (run({ bin + QStringLiteral("/pg_isready"), QStringLiteral("-q"), QStringLiteral("-h"),
                    QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port) }))
                break;
            QThread::msleep(100);
        }
        if (!run({ bin + QStringLiteral("/createdb"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                QStringLiteral("-p"), QString::number(port), QStringLiteral("-U"), QStringLiteral("lumeno"),
                QStringLiteral("lumeno") }))
            return {};
        return QStringLiteral("postgresql://lumeno@127.0.0.1:%1/lumeno").arg(port);
    }
    ~PrivatePostgres()
    {
        if (postmaster.state() != QProcess::Running)
            return;
        // The postmaster runs under runuser: its own id is the first line of postmaster.pid. A
        // fast shutdown, then an immediate one.
        QFile pidFile(dir.filePath(QStringLiteral("pg/postmaster.pid")));
        const pid_t pid = pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readLine().trimmed().toInt()) : 0;
        ::kill(pid > 0 ? pid : pid_t(postmaster.processId()), SIGINT);
        if (!postmaster.waitForFinished(30000)) {
            ::kill(pid > 0 ? pid : pid_t(postmaster.processId()), SIGQUIT);
            postmaster.waitForFinished(10000);
        }
    }
};

// A port nobody listens on now.
quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// How many cores a taskset list such as "0,1" or "2-5" names.
int coreCount(const QString &cores)
{
    int n = 0;
    for (const QString &part : cores.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        n += range.size() == 2 ? range[1].toInt() - range[0].toInt() + 1 : 1;
    }
    return std::max(1, n);
}

// nginx's own config for the peer run: one worker per server core, in the foreground, every
// file in `prefix`, one answer for every path on a connection kept alive as long as the run.
bool writeNginxConfig(const QString &path, const QString &prefix, quint16 port, int workers)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray p = prefix.toLocal8Bit();
    const QByteArray conf = "daemon off;\nmaster_process on;\nworker_processes " + QByteArray::number(workers)
        + ";\nworker_rlimit_nofile 40000;\npid " + p + "/nginx.pid;\nerror_log " + p
        + "/error.log warn;\nevents {\n    worker_connections 20000;\n    use epoll;\n    multi_accept "
          "on;\n}\n"
          "http {\n    access_log off;\n    keepalive_timeout 3600s;\n    keepalive_requests 1000000;\n"
          "    client_body_temp_path "
        + p + "/body;\n    proxy_temp_path " + p + "/proxy;\n    fastcgi_temp_path " + p
        + "/fastcgi;\n    uwsgi_temp_path " + p + "/uwsgi;\n    scgi_temp_path " + p
        + "/scgi;\n    server {\n        listen 127.0.0.1:" + QByteArray::number(port)
        + " reuseport backlog=4096;\n        location / {\n            default_type application/json;\n"
          "            return 200 '{\"response\":100}';\n        }\n    }\n}\n";
    return f.write(conf) == conf.size();
}

// The slowest pushes of the run, with where their time went, and their count over the bound.
void reportSlowPushes(Stats &stats, bool traced)
{
    std::lock_guard lock(stats.mutex);
    std::vector<Stats::SlowPush> &v = stats.slowPushes;
    std::sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.ms > b.ms; });
    std::printf("pushes over %.0f ms: %ld%s\n", Stats::kSlowPushMs, stats.slowPushCount,
        traced
            ? "; the slowest, split by the server's moments (ms): to the server's read, in the hub, in the "
              "I/O thread's queue, back to the player"
            : "");
    const auto ms
        = [](qint64 from, qint64 to) { return from == 0 || to == 0 ? -1.0 : double(to - from) / 1e6; };
    for (size_t i = 0; i < std::min<size_t>(10, v.size()); ++i) {
        const Stats::SlowPush &p = v[i];
        if (!p.traced) {
            std::printf("  %.1f ms\n", p.ms);
            continue;
        }
        // A push that answers no message (a timer's: a bot's move, a countdown) has no read moment.
        std::printf("  %.1f ms: %s lobby %d (%s), game request %d: %.1f / %.1f / %.1f / %.1f%s\n", p.ms,
            p.lobbyGame.c_str(), p.lobby, p.phase.c_str(), p.gameRequest, ms(p.sentNs, p.readNs),
            p.readNs ? ms(p.readNs, p.queuedNs) : ms(p.sentNs, p.queuedNs), ms(p.queuedNs, p.writtenNs),
            ms(p.writtenNs, p.receivedNs),
            p.readNs ? "" : " (sent by a timer: the hub's share from the move)");
    }
    metric("slow_pushes", double(stats.slowPushCount));
    if (!v.empty() && v[0].traced) {
        const Stats::SlowPush &p = v[0];
        metric("slowest_push_ms", p.ms);
        metric("slowest_push_to_read_ms", ms(p.sentNs, p.readNs));
        metric("slowest_push_hub_ms", p.readNs ? ms(p.readNs, p.queuedNs) : ms(p.sentNs, p.queuedNs));
        metric("slowest_push_io_queue_ms", ms(p.queuedNs, p.writtenNs));
        metric("slowest_push_back_ms", ms(p.writtenNs, p.receivedNs));
        metric("slowest_push_timer", p.readNs ? 0 : 1);
    }
}

// Reorders the caller's vector but loses no value, so the maximum may be taken before or after.
// Four samples with p = 0.5 give k = 2, the third smallest. The min keeps p = 1 on the last
// element, and an empty vector gives 0.
double percentile(std::vector<double> &v, double p)
{
    if (v.empty())
        return 0;
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

// ---------------------------------------------------------------------------------------------
// Players of each game: what a seat does with the game's own messages.

struct Seat;
struct Driver;

struct Move
{
    QByteArray body; // the message to send, empty for none
    int key = -1; // what the push that answers it names (a line, a column, a number)
};

// Called for each message of the game on a seat (and once with gameRequest kMatchBegins when
// the playing state arrives); returns the move to make (after the pace's thinking time), if any.
// `body` is the raw message, `gameRequest` its code. A handler that sees the push answering the
// seat's last move (the board update that names `Seat::moveKey`) sets `Seat::answered`: only
// that push times the move. The result is never an answer: it follows the deciding move after
// the game's deliberate pause, and a move made while the match is being decided has none.
constexpr int kMatchBegins = -1;
using GameHandler = std::function<Move(Seat &seat, const QByteArray &body, int gameRequest)>;

// One row per game. The place of a row is the number used for Seat::game, Config::gameOffered and
// the per-game statistics, so these follow the table when a row is added.
struct GamePlayer
{
    const char *key;
    GameHandler handle;
    int fullPaceGapMs; // the least time between two moves at full speed (a game's own rate limit)
};

// ---------------------------------------------------------------------------------------------
// One connection of the generator.

enum class Role { Member, Sender, Exchange, Player, Echo };

struct Seat
{
    int fd = -1;
    Role role = Role::Member;
    int account = -1;
    int game = -1; // index into kPlayers
    std::string in;
    std::string out;
    bool hello = false;
    bool started = false;
    bool result = false;
    int position = -1;
    int lobbyId = 0;
    int dimension = 9;
    std::vector<char> board; // game state kept by the player (Dots and Boxes: filled lines)
    qint64 openedNs = 0;
    qint64 moveSentNs = 0; // the last move not answered yet, 0: none
    int moveKey = -1;
    bool answered = false; // set by the game's handler on the push that answers the move
    bool moveTimerPending = false;
    bool closeNow = false;
    bool over = false; // the match has ended for this seat
    Move pendingMove;
    // A slow push waiting for the trace frame that follows it.
    bool slowPending = false;
    double slowMs = 0;
    qint64 slowSentNs = 0, slowReceivedNs = 0;
    int slowGameRequest = 0, slowState = 0;
};

// Dots and Boxes: keeps the filled lines and fills a free one on its turn.
Move dotsAndBoxes(Seat &s, const QByteArray &body, int gameRequest);
// Connect Four: keeps the columns' heights and drops a disc into a column with room on its turn.
Move connectFour(Seat &s, const QByteArray &body, int gameRequest);
// Tap Fast: taps 1 to 25 in order, the next one once the server has counted the last.
Move tapFast(Seat &s, const QByteArray &body, int gameRequest);

const GamePlayer kPlayers[] = {
    { WireNames::GAME_NAME_DOTS_AND_BOXES, dotsAndBoxes, 0 },
    { WireNames::GAME_NAME_CONNECT_4, connectFour, 0 },
    { WireNames::GAME_NAME_TAP_FAST, tapFast, 30 },
};
constexpr int kPlayerCount = int(std::size(kPlayers));

// One generator per thread, so drawing a number needs no lock and the drivers do not share a
// sequence.
thread_local std::mt19937 t_random { std::random_device {}() };

Move dotsAndBoxes(Seat &s, const QByteArray &body, int gameRequest)
{
    const int d = s.dimension;
    if (s.board.size() != size_t(d * d))
        s.board.assign(size_t(d * d), 0);
    std::optional<DB_Data> m;
    try {
        m = JsonHelper::GetObject<DB_Data>(body);
    } catch (const std::exception &) {
        return {};
    }
    if (!m)
        return {};
    if (gameRequest == Codes::GAME_REQUEST_DB_FILL_LINE) {
        if (m->fillRow >= 0 && m->fillRow < d && m->fillColumn >= 0 && m->fillColumn < d) {
            s.board[size_t(m->fillRow * d + m->fillColumn)] = 1;
            s.answered = s.answered || m->fillRow * d + m->fillColumn == s.moveKey;
        }
        return {};
    }
    if (gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN && m->currentTurn == s.position) {
        std::vector<int> free;
        for (int r = 0; r < d; ++r)
            for (int c = 0; c < d; ++c)
                if ((r % 2) != (c % 2) && !s.board[size_t(r * d + c)])
                    free.push_back(r * d + c);
        if (free.empty())
            return {};
        const int pick = free[size_t(t_random() % free.size())];
        return { QByteArray("{\"gameRequest\":1,\"fillRow\":") + QByteArray::number(pick / d)
                + ",\"fillColumn\":" + QByteArray::number(pick % d) + "}",
            pick };
    }
    return {};
}

Move connectFour(Seat &s, const QByteArray &body, int gameRequest)
{
    constexpr int kColumns = 6, kRows = 6;
    if (s.board.size() != size_t(kColumns))
        s.board.assign(size_t(kColumns), 0);
    if (gameRequest != Codes::GAME_REQUEST_C4_FILL_COLUMN
        && gameRequest != Codes::GAME_REQUEST_GB_CHANGE_TURN)
        return {};
    std::optional<C4_data> m;
    try {
        m = JsonHelper::GetObject<C4_data>(body);
    } catch (const std::exception &) {
        return {};
    }
    if (!m)
        return {};
    if (gameRequest == Codes::GAME_REQUEST_C4_FILL_COLUMN) {
        if (m->fillColumn >= 0 && m->fillColumn < kColumns) {
            ++s.board[size_t(m->fillColumn)];
            s.answered = s.answered || m->fillColumn == s.moveKey;
        }
        return {};
    }
    if (m->currentTurn != s.position)
        return {};
    std::vector<int> open;
    for (int c = 0; c < kColumns; ++c)
        if (s.board[size_t(c)] < kRows)
            open.push_back(c);
    if (open.empty())
        return {};
    const int column = open[size_t(t_random() % open.size())];
    return { QByteArray("{\"gameRequest\":") + QByteArray::number(Codes::GAME_REQUEST_C4_FILL_COLUMN)
            + ",\"fillColumn\":" + QByteArray::number(column) + "}",
        column };
}

Move tapFast(Seat &s, const QByteArray &body, int gameRequest)
{
    // board[0]: the last number tapped and not yet counted (0: none), board[1]: numbers counted.
    if (s.board.size() != 2)
        s.board.assign(2, 0);
    auto tap = [&s](int number) {
        s.board[0] = char(number);
        return Move { QByteArray("{\"gameRequest\":") + QByteArray::number(Codes::GAME_REQUEST_TF_TAP_NUMBER)
                + ",\"fillWith\":" + QByteArray::number(number) + "}",
            number };
    };
    if (gameRequest == kMatchBegins)
        return tap(1);
    if (gameRequest == Codes::GAME_REQUEST_TF_RESET_PROGRESS) {
        s.answered = true; // a tap refused as wrong
        s.board[1] = 0;
        return tap(1);
    }
    if (gameRequest != Codes::GAME_REQUEST_TF_UPDATE_PROGRESS)
        return {};
    std::optional<TF_Data> m;
    try {
        m = JsonHelper::GetObject<TF_Data>(body);
    } catch (const std::exception &) {
        return {};
    }
    if (!m || !m->progresses)
        return {};
    const int counted = m->progresses->myValue * 25 / 100;
    // Progress of the others changes nothing for this player; its own tap counted: the next.
    if (counted <= s.board[1] || s.board[0] == 0 || counted < s.board[0])
        return {};
    s.answered = s.answered || counted >= s.moveKey;
    if (counted >= 25)
        return {};
    s.board[1] = char(counted);
    return tap(counted + 1);
}

// ---------------------------------------------------------------------------------------------
// A thread with its own epoll loop and its own connections.

struct Config
{
    quint16 port = 0;
    int addresses = 16;
    bool human = true;
    bool echo = false; // the peer is the bare echo server
    bool traced = false; // the server follows each push with its trace frame
    bool http = false; // the peer is nginx: members speak HTTP/1.1
    // This and the pointers below are borrowed from main, which joins the driver threads before
    // the objects they point to go away.
    std::vector<AccountSlot> *accounts = nullptr;
    // In the order of accounts, so one index serves both. It is filled before the threads start
    // and only read afterwards.
    std::vector<std::string> chatHandshakes; // per account
    // Set to false by whichever driver first hears that a game is not available. The other drivers
    // then stop choosing it too.
    std::atomic<bool> *gameOffered = nullptr; // per kPlayers row
    std::atomic<bool> *stopping = nullptr; // every connection closes
    std::atomic<bool> *draining = nullptr; // no new matches; the running ones finish
    // The threads poll without sleeping: over loopback the kernel charges the sender with
    // waking a sleeping receiver, which would count against the server.
    std::atomic<bool> *spin = nullptr;
    Stats *stats = nullptr;
};

struct Driver
{
    Config &cfg;
    int ep = -1;
    int index = 0;
    std::vector<std::unique_ptr<Seat>> seats; // by fd
    // Guards tasks, the one list that other threads write to.
    std::mutex inbox;
    std::vector<std::function<void(Driver &)>> tasks;
    int wake = -1;
    int open = 0;
    // Counts connection attempts and so walks through the source addresses in turn.
    unsigned nextAddress = 0;
    // Timers: (due ns, fd, serial).
    struct Timer
    {
        qint64 due;
        // For kinds 0 and 2 the descriptor of the seat. With kind 1 there is no connection yet, so
        // the account stands here.
        int fd;
        // Kind 2 is the next move of an echo player.
        int kind; // 0: move, 1: reconnect player (fd = account)
        // The account the seat had when the timer was set. A descriptor number is used again after
        // a close, and this tells the old seat from the new one.
        int extra;
        // Together with std::greater it turns the queue round, so the timer due first is on top.
        bool operator>(const Timer &o) const { return due > o.due; }
    };
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers;
    std::thread thread;

    // Sets up the descriptors only. Main starts the thread afterwards, when the object is complete
    // and has its final address.
    Driver(Config &c, int i)
        : cfg(c)
        , index(i)
    {
        ep = epoll_create1(EPOLL_CLOEXEC);
        wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }

    void post(std::function<void(Driver &)> task)
    {
        {
            std::lock_guard lock(inbox);
            tasks.push_back(std::move(task));
        }
        // Written after the lock is released, so the woken thread does not run straight into it.
        // Several posts may add up to a single wake-up, which is enough because the loop takes the
        // whole list.
        const uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake, &one, sizeof one);
    }

    // Starts a connection without waiting for it and queues the first frame. The pointer returned
    // stays good until closeSeat; null means that the ceiling was reached or that socket or
    // connect failed at once. To be called on the driver's own thread.
    Seat *connectSeat(Role role, const std::string &first)
    {
        if (open >= kMaxConnections)
            return nullptr;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return nullptr;
        const int one = 1;
        // Small frames go out at once. Held back to be joined with later ones, they would add the
        // generator's own delay to the latencies measured.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef IP_BIND_ADDRESS_NO_PORT
        // Without it, bind would reserve a local port before the destination is known. With it the
        // port is chosen at connect, where the same number can serve several source addresses,
        // which is what makes thousands of connections possible.
        setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
#endif
        sockaddr_in src {};
        src.sin_family = AF_INET;
        // With 16 addresses the last byte runs from 1 to 16 and then starts over. The added and
        // the subtracted 1 cancel out.
        src.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + (nextAddress++ % unsigned(cfg.addresses)) - 1);
        ::bind(fd, reinterpret_cast<sockaddr *>(&src), sizeof src);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(cfg.port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // EINPROGRESS is the normal answer of a non-blocking connect. Whether it succeeded shows
        // later, through the events of the socket.
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            return nullptr;
        }
        // Descriptors are numbered for the whole process, so this table can be far longer than the
        // driver's own count. Growing it moves the owning pointers, not the seats, so pointers to
        // seats stay good.
        if (size_t(fd) >= seats.size())
            seats.resize(size_t(fd) + 1024);
        auto s = std::make_unique<Seat>();
        s->fd = fd;
        s->role = role;
        s->out = first;
        s->openedNs = monoNs();
        Seat *raw = s.get();
        seats[size_t(fd)] = std::move(s);
        epoll_event ev {};
        // EPOLLOUT is asked for from the start: it reports that the connection stands, and the
        // loop then sends the first frame.
        ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        ev.data.fd = fd;
        epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
        ++open;
        return raw;
    }

    // If bytes are already waiting, the new ones only join the queue, which keeps the order, and
    // the EPOLLOUT already asked for will send them. That also covers a connection still being
    // made, whose first frame is in the queue.
    void send(Seat *s, const std::string &bytes)
    {
        const bool was = !s->out.empty();
        s->out += bytes;
        if (!was)
            flush(s);
    }

    // Sends as much as the socket takes, then sets the events to match what is left.
    void flush(Seat *s)
    {
        while (!s->out.empty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // signal that would end the generator.
            const ssize_t w = ::send(s->fd, s->out.data(), s->out.size(), MSG_NOSIGNAL);
            // A full buffer and a broken connection both end the loop with the rest still queued.
            // A broken one is then closed through the events epoll reports for it.
            if (w <= 0)
                break;
            s->out.erase(0, size_t(w));
        }
        epoll_event ev {};
        // Writability is watched only while bytes are left. An idle socket is nearly always
        // writable and would otherwise wake the loop without pause.
        ev.events = EPOLLIN | EPOLLRDHUP | (s->out.empty() ? 0u : unsigned(EPOLLOUT));
        ev.data.fd = s->fd;
        epoll_ctl(ep, EPOLL_CTL_MOD, s->fd, &ev);
    }

    // onClosed runs first, while the seat still exists, since it reads the role, the flags and the
    // queue. After the reset the caller's pointer is dead, so the descriptor is copied beforehand.
    void closeSeat(Seat *s)
    {
        const int fd = s->fd;
        onClosed(*s);
        epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        seats[size_t(fd)].reset();
        --open;
    }

    // --- players -------------------------------------------------------------------------

    std::string playerHandshake(int account, int game)
    {
        AccountSlot &a = (*cfg.accounts)[size_t(account)];
        DataClass d;
        d.request = Codes::REQUEST_AUTHENTICATE_SESSION;
        // The sub-request says which game the connection is for. The result of byKey is used
        // without a test, so the key of each row in kPlayers has to be in the catalogue.
        d.subRequest = GameCatalogue::byKey(QString::fromLatin1(kPlayers[game].key))->prepareCode;
        d.account->id = a.id;
        d.account->credential = QString::fromLatin1(a.credential);
        return framed(*JsonHelper::GetUtf8(d));
    }

    // Draws a row of kPlayers at random and takes it if the game is still offered. While all of
    // them are, the first draw wins.
    int nextGame(int account)
    {
        for (int k = 0; k < kPlayerCount; ++k) {
            const int g = (account + k + int(t_random() % unsigned(kPlayerCount))) % kPlayerCount;
            if (cfg.gameOffered[g].load())
                return g;
        }
        return -1;
    }

    void startPlayer(int account)
    {
        if (cfg.stopping->load() || cfg.draining->load())
            return;
        if (cfg.echo) {
            // The first echo only opens the connection; the moves after it are timed.
            if (Seat *s = connectSeat(Role::Echo, kEchoMove))
                s->account = account;
            return;
        }
        const int game = nextGame(account);
        if (game < 0)
            return;
        Seat *s = connectSeat(Role::Player, playerHandshake(account, game));
        if (!s) {
            schedule(monoNs() + 1000000000LL, account, 1, 0);
            return;
        }
        cfg.stats->playersOpen.fetch_add(1, std::memory_order_relaxed);
        s->account = account;
        s->game = game;
    }

    void schedule(qint64 due, int fd, int kind, int extra)
    {
        timers.push({ due, fd, kind, extra });
    }

    qint64 thinkNs() const
    {
        if (!cfg.human)
            return 0;
        // The remainder runs from 0 to 899, so the wait lies between 600 and 1499 ms.
        return qint64(600 + t_random() % 900) * 1000000; // 0.6 to 1.5 s
    }

    // The server's trace of the push just read (server/PushTrace.h).
    void traceFrame(Seat &s, const QByteArray &body)
    {
        if (!s.slowPending)
            return;
        s.slowPending = false;
        const auto number = [&body](const char *key) -> qint64 {
            const QByteArray k = QByteArray("\"") + key + "\":";
            const qsizetype at = body.indexOf(k);
            return at < 0 ? 0
                          : body.mid(at + k.size(), 24).split(',').first().split('}').first().toLongLong();
        };
        const auto text = [&body](const char *key) -> std::string {
            const QByteArray k = QByteArray("\"") + key + "\":\"";
            const qsizetype at = body.indexOf(k);
            return at < 0 ? std::string() : body.mid(at + k.size()).split('"').first().toStdString();
        };
        Stats::SlowPush p;
        p.ms = s.slowMs;
        p.game = s.game;
        p.gameRequest = s.slowGameRequest;
        p.state = s.slowState;
        p.traced = true;
        p.sentNs = s.slowSentNs;
        p.receivedNs = s.slowReceivedNs;
        p.readNs = number("in");
        p.queuedNs = number("queued");
        p.writtenNs = number("out");
        p.lobby = int(number("lobby"));
        p.lobbyGame = text("game");
        p.phase = text("phase");
        addSlow(p);
    }

    void addSlow(const Stats::SlowPush &p)
    {
        Stats &st = *cfg.stats;
        std::lock_guard lock(st.mutex);
        ++st.slowPushCount;
        if (st.slowPushes.size() < 100000)
            st.slowPushes.push_back(p);
        if (st.slowPushCount > Stats::kSlowPushesLogged)
            return;
        const auto at
            = [&p](qint64 ns) { return ns == 0 ? std::string("-") : std::to_string((ns - p.sentNs) / 1000); };
        if (p.traced)
            std::printf("slow push: %.1f ms, %s lobby %d (%s), game request %d, state %d; from the move "
                        "(us): server read %s, hub handed over %s, written %s, received %s\n",
                p.ms, p.lobbyGame.c_str(), p.lobby, p.phase.c_str(), p.gameRequest, p.state,
                at(p.readNs).c_str(), at(p.queuedNs).c_str(), at(p.writtenNs).c_str(),
                at(p.receivedNs).c_str());
        else
            std::printf("slow push: %.1f ms (no trace)\n", p.ms);
    }

    void playerFrame(Seat &s, const QByteArray &body)
    {
        Stats &st = *cfg.stats;
        const qint64 now = monoNs();
        if (body.startsWith("{\"serverTrace\"")) {
            traceFrame(s, body);
            return;
        }
        st.pushes.fetch_add(1, std::memory_order_relaxed);
        std::optional<DataClass> d;
        try {
            d = JsonHelper::GetObject<DataClass>(body);
        } catch (const std::exception &) {
            return;
        }
        if (!d)
            return;
        if (d->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE) {
            send(&s, framed("{\"gameRequest\":102}"));
            return;
        }
        if (!s.hello) {
            if (d->response != Codes::RESPONSE_OK) {
                st.refused.fetch_add(1, std::memory_order_relaxed);
                if (d->message.contains(QLatin1String("not available")))
                    cfg.gameOffered[s.game] = false;
                return;
            }
            s.hello = true;
            st.admitted.fetch_add(1, std::memory_order_relaxed);
            const GameInfo *info = GameCatalogue::byKey(QString::fromLatin1(kPlayers[s.game].key));
            if (info && info->entryFee > 0)
                (*cfg.accounts)[size_t(s.account)].cupsPaid.fetch_add(info->entryFee);
            send(&s, framed("{\"gameRequest\":104}"));
            return;
        }
        if (d->request == Codes::REQUEST_SYNC_GAME_SETTINGS && d->gameSettings) {
            s.position = d->gameSettings->yourPosition;
            s.lobbyId = d->gameSettings->lobbyID;
            if (d->gameSettings->gameDimension > 0)
                s.dimension = d->gameSettings->gameDimension;
            return;
        }
        if (d->request == Codes::REQUEST_SYNC_GAME_WINNER && d->gameSettings) {
            AccountSlot &a = (*cfg.accounts)[size_t(s.account)];
            a.coins.fetch_add(d->gameSettings->givenCoins);
            a.score.fetch_add(d->gameSettings->givenScore);
            a.tickets.fetch_add(d->gameSettings->WinnerTickets);
            s.result = true;
            st.results.fetch_add(1, std::memory_order_relaxed);
            st.resultsPerGame[s.game & 7].fetch_add(1, std::memory_order_relaxed);
            return;
        }
        const GameInfo *info = GameCatalogue::byKey(QString::fromLatin1(kPlayers[s.game].key));
        if (!s.started && info && d->state == info->playingState) {
            s.started = true;
            st.matchesStarted.fetch_add(1, std::memory_order_relaxed);
            st.inPlay.fetch_add(1, std::memory_order_relaxed);
            st.lobbyEnter(s.lobbyId);
            send(&s, framed("{\"gameRequest\":101}"));
            play(s, kPlayers[s.game].handle(s, body, kMatchBegins));
        }
        if (d->state == Codes::LOBBY_STATE_GB_SHOW_WINNER || d->state == Codes::LOBBY_STATE_GB_FINISHED)
            s.over = true;
        if (d->state == Codes::LOBBY_STATE_GB_SHOW_WINNER && s.started && s.lobbyId != 0) {
            st.lobbyLeave(s.lobbyId);
            st.inPlay.fetch_sub(1, std::memory_order_relaxed);
            s.lobbyId = 0;
        }
        if (!s.started || d->gameRequest == 0)
            return;
        s.answered = false;
        const Move next = kPlayers[s.game].handle(s, body, d->gameRequest);
        if (s.answered && s.moveSentNs != 0)
            timeAnswer(s, now, *d);
        play(s, next);
    }

    // The push `d` that came at `now` answers the seat's last move.
    void timeAnswer(Seat &s, qint64 now, const DataClass &d)
    {
        const double ms = double(now - s.moveSentNs) / 1e6;
        cfg.stats->addLatency(ms, s.game);
        if (ms > Stats::kSlowPushMs) {
            if (cfg.traced) {
                s.slowPending = true; // logged with the trace frame that follows
                s.slowMs = ms;
                s.slowSentNs = s.moveSentNs;
                s.slowReceivedNs = now;
                s.slowGameRequest = d.gameRequest;
                s.slowState = d.state;
            } else {
                Stats::SlowPush p;
                p.ms = ms;
                p.game = s.game;
                addSlow(p);
            }
        }
        s.moveSentNs = 0;
    }

    void play(Seat &s, const Move &m)
    {
        if (m.body.isEmpty())
            return;
        const qint64 wait = cfg.human ? thinkNs() : qint64(kPlayers[s.game].fullPaceGapMs) * 1000000;
        if (wait == 0) {
            sendMove(s, m);
        } else {
            s.pendingMove = m;
            schedule(monoNs() + wait, s.fd, 0, s.account);
        }
    }

    void sendMove(Seat &s, const Move &m)
    {
        // A move thought out while the match ended is not made: nothing would answer it.
        if (s.result || s.over)
            return;
        if (s.moveSentNs != 0)
            cfg.stats->unanswered.fetch_add(1, std::memory_order_relaxed);
        s.moveSentNs = monoNs();
        s.moveKey = m.key;
        cfg.stats->moves.fetch_add(1, std::memory_order_relaxed);
        send(&s, framed(m.body));
    }

    // An echo player: times the echo of its last move, then makes the next one at the pace.
    static constexpr const char *kEchoMoveBody
        = "{\"gameRequest\":1,\"fillRow\":4,\"fillColumn\":7,\"fillWith\":1}";
    inline static const std::string kEchoMove = framed(kEchoMoveBody);

    void echoFrame(Seat &s)
    {
        Stats &st = *cfg.stats;
        st.pushes.fetch_add(1, std::memory_order_relaxed);
        if (s.moveSentNs != 0) {
            const double ms = double(monoNs() - s.moveSentNs) / 1e6;
            st.addLatency(ms, 0);
            if (ms > Stats::kSlowPushMs) {
                Stats::SlowPush p;
                p.ms = ms;
                p.game = 0;
                addSlow(p);
            }
            s.moveSentNs = 0;
        }
        if (cfg.draining->load() || cfg.stopping->load())
            return;
        const qint64 wait = thinkNs();
        if (wait == 0)
            sendEcho(s);
        else
            schedule(monoNs() + wait, s.fd, 2, s.account);
    }

    void sendEcho(Seat &s)
    {
        s.moveSentNs = monoNs();
        cfg.stats->moves.fetch_add(1, std::memory_order_relaxed);
        send(&s, kEchoMove);
    }

    // --- chat members and exchanges --------------------------------------------------------

    void memberFrame(Seat &s, const QByteArray &body)
    {
        Stats &st = *cfg.stats;
        if (!s.hello) {
            if (body.contains("\"response\":100")) {
                s.hello = true;
                st.admitted.fetch_add(1, std::memory_order_relaxed);
            }
            return;
        }
        if (body.contains("\"gameRequest\":102")) {
            send(&s, framed("{\"gameRequest\":102}"));
            return;
        }
        if (body.contains("\"newMessage\"")) {
            const qint64 now = monoNs();
            qint64 zero = 0;
            // Succeeds only while the time is still 0, so the first member reached by any driver
            // sets it and the later ones leave it alone.
            st.chatFirstNs.compare_exchange_strong(zero, now);
            qint64 seen = st.chatLastNs.load();
            // Raises the shared time to the latest arrival. If another driver got in between, seen
            // is reloaded and compared again, so an earlier time cannot overwrite a later one.
            while (now > seen && !st.chatLastNs.compare_exchange_weak(seen, now)) { }
            st.chatReceived.fetch_add(1, std::memory_order_relaxed);
        }
    }

    std::function<void(Driver &, Seat &, bool ok)> exchangeDone;

    void onFrame(Seat &s, const QByteArray &body)
    {
        switch (s.role) {
        case Role::Player:
            playerFrame(s, body);
            return;
        case Role::Echo:
            echoFrame(s);
            return;
        case Role::Member:
        case Role::Sender:
            memberFrame(s, body);
            return;
        case Role::Exchange: {
            const bool ok = body.contains("\"response\":");
            const double ms = double(monoNs() - s.openedNs) / 1e6;
            {
                // The samples of all drivers go into one vector, which may move its storage as it
                // grows.
                std::lock_guard lock(cfg.stats->mutex);
                cfg.stats->exchangeMs.push_back(ms);
            }
            cfg.stats->exchangesDone.fetch_add(1, std::memory_order_relaxed);
            // Marks the exchange as answered, so that onClosed does not count the close that
            // follows as a failure.
            s.result = true;
            s.closeNow = true; // our side closes at once, as the client does after reading the reply
            if (exchangeDone)
                exchangeDone(*this, s, ok);
            return;
        }
        }
    }

    void onClosed(Seat &s)
    {
        Stats &st = *cfg.stats;
        if (s.role == Role::Player) {
            st.playersOpen.fetch_sub(1, std::memory_order_relaxed);
            if (s.started && s.lobbyId != 0) {
                st.lobbyLeave(s.lobbyId);
                st.inPlay.fetch_sub(1, std::memory_order_relaxed);
            }
            if (s.started && !s.result)
                st.noResult.fetch_add(1, std::memory_order_relaxed);
            if (s.moveSentNs != 0)
                st.unanswered.fetch_add(1, std::memory_order_relaxed);
            // The next match, after a short look at the result.
            const qint64 pause = cfg.human ? qint64(1000 + t_random() % 2000) * 1000000 : 0;
            schedule(monoNs() + pause, s.account, 1, 0);
        } else if (s.role == Role::Exchange) {
            if (!s.result) {
                // Refused before the request could go out: over loopback the server's side of an
                // earlier connection from the same address and port can still linger in TIME_WAIT
                // (the server closes first) and turn the new one away. Tried again, and counted.
                const bool neverConnected = !s.out.empty();
                if (neverConnected)
                    st.connectRetries.fetch_add(1, std::memory_order_relaxed);
                else
                    st.exchangesFailed.fetch_add(1, std::memory_order_relaxed);
                if (exchangeDone)
                    exchangeDone(*this, s, neverConnected);
            }
        } else if (s.hello) {
            st.lost.fetch_add(1, std::memory_order_relaxed);
        }
    }

    void runTimers()
    {
        const qint64 now = monoNs();
        while (!timers.empty() && timers.top().due <= now) {
            const Timer t = timers.top();
            timers.pop();
            if (t.kind == 1) {
                startPlayer(t.fd);
                continue;
            }
            Seat *s = size_t(t.fd) < seats.size() ? seats[size_t(t.fd)].get() : nullptr;
            if (t.kind == 2) {
                if (s && s->role == Role::Echo && s->account == t.extra && !cfg.draining->load())
                    sendEcho(*s);
                continue;
            }
            if (s && s->role == Role::Player && s->account == t.extra && !s->pendingMove.body.isEmpty()) {
                const Move m = std::exchange(s->pendingMove, Move {});
                sendMove(*s, m);
            }
        }
    }

    void loop()
    {
        epoll_event wev {};
        wev.events = EPOLLIN;
        wev.data.fd = -2;
        epoll_ctl(ep, EPOLL_CTL_ADD, wake, &wev);
        epoll_event evs[512];
        while (!cfg.stopping->load() || open > 0) {
            int timeout = 50;
            if (cfg.spin->load())
                timeout = 0;
            else if (!timers.empty())
                timeout = int(std::clamp<qint64>((timers.top().due - monoNs()) / 1000000, 0, 50));
            const int n = epoll_wait(ep, evs, 512, timeout);
            for (int i = 0; i < n; ++i) {
                if (evs[i].data.fd == -2) {
                    uint64_t v;
                    [[maybe_unused]] auto r = ::read(wake, &v, sizeof v);
                    std::vector<std::function<void(Driver &)>> run;
                    {
                        std::lock_guard lock(inbox);
                        run.swap(tasks);
                    }
                    for (auto &t : run)
                        t(*this);
                    continue;
                }
                Seat *s = seats[size_t(evs[i].data.fd)].get();
                if (!s)
                    continue;
                if (evs[i].events & EPOLLOUT)
                    flush(s);
                bool closed = (evs[i].events & (EPOLLHUP | EPOLLERR)) != 0;
                if (evs[i].events & (EPOLLIN | EPOLLRDHUP)) {
                    char buf[65536];
                    for (;;) {
                        const ssize_t r = ::read(s->fd, buf, sizeof buf);
                        if (r > 0) {
                            s->in.append(buf, size_t(r));
                            if (r < ssize_t(sizeof buf))
                                break;
                            continue;
                        }
                        if (r == 0 || (errno != EAGAIN && errno != EINTR))
                            closed = true;
                        break;
                    }
                    if (cfg.http) {
                        // One answer per member: its header, then the body its length names.
                        const size_t end = s->in.find("\r\n\r\n");
                        if (end != std::string::npos) {
                            const size_t at = s->in.find("Content-Length: ");
                            const size_t length
                                = at < end ? std::strtoul(s->in.c_str() + at + 16, nullptr, 10) : 0;
                            if (s->in.size() >= end + 4 + length) {
                                s->in.erase(0, end + 4 + length);
                                if (!s->hello) {
                                    s->hello = true;
                                    cfg.stats->admitted.fetch_add(1, std::memory_order_relaxed);
                                }
                            }
                        }
                        if ((closed || s->closeNow) && seats[size_t(evs[i].data.fd)].get() == s)
                            closeSeat(s);
                        continue;
                    }
                    size_t pos = 0;
                    while (s->in.size() - pos >= 10) {
                        const auto len = frame::decodePrefix(s->in.data() + pos);
                        if (!len || s->in.size() - pos < 10 + *len)
                            break;
                        const QByteArray body(s->in.data() + pos + 10, qsizetype(*len));
                        pos += 10 + *len;
                        onFrame(*s, body);
                        if (seats[size_t(evs[i].data.fd)].get() != s)
                            break;
                    }
                    if (seats[size_t(evs[i].data.fd)].get() == s)
                        s->in.erase(0, pos);
                    else
                        continue;
                }
                if ((closed || s->closeNow) && seats[size_t(evs[i].data.fd)].get() == s)
                    closeSeat(s);
            }
            runTimers();
            if (cfg.stopping->load()) {
                for (auto &s : seats)
                    if (s)
                        closeSeat(s.get());
            }
        }
    }
};

// ---------------------------------------------------------------------------------------------

QString argString(const QStringList &args, const char *name, const QString &fallback)
{
    // The value is whatever follows the name. If the name is missing or stands last, the fallback
    // is used.
    const int i = args.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

int argInt(const QStringList &args, const char *name, int fallback)
{
    // Text that is not a number becomes 0, which most callers then clamp: "--threads abc" runs one
    // thread.
    return argString(args, name, QString::number(fallback)).toInt();
}

// Takes a list with ranges, so "0,2-5" selects cores 0, 2, 3, 4 and 5. It applies to the calling
// thread, and threads started later inherit it.
bool pinTo(const QString &cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QString &part : cores.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        const int from = range[0].toInt();
        const int to = range.size() > 1 ? range[1].toInt() : from;
        for (int c = from; c <= to; ++c)
            CPU_SET(c, &set);
    }
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// One blocking exchange on the game port (set-up only).
std::optional<DataClass> blockingExchange(quint16 port, const QByteArray &body)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray f = frame::encode(body);
    [[maybe_unused]] auto w = ::write(fd, f.constData(), size_t(f.size()));
    QByteArray in;
    char buf[8192];
    // Reads until the peer closes, which is how the end of the answer is known here. The first 10
    // bytes are the frame's prefix and are cut off before parsing.
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r <= 0)
            break;
        in.append(buf, r);
    }
    ::close(fd);
    if (in.size() < 10)
        return std::nullopt;
    return JsonHelper::GetObject<DataClass>(in.mid(10));
}

// ---------------------------------------------------------------------------------------------
// The bare echo server of --echo-baseline: one thread per core it may run on, each with its own
// listening socket on the shared port (SO_REUSEPORT) and its own epoll loop, writing back every
// byte it reads. A connection whose first frame is a request ("request": in it) is an exchange:
// once its echo is out the echo server closes it, as the game server closes an exchange after its
// reply. It runs until it is killed.

void echoLoop(int listenFd)
{
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    epoll_event lev {};
    lev.events = EPOLLIN;
    lev.data.fd = listenFd;
    epoll_ctl(ep, EPOLL_CTL_ADD, listenFd, &lev);
    // What the echo keeps per connection, made by the first event on its descriptor.
    struct Conn
    {
        std::string out;
        // Remembered so that epoll is told only when the wish changes, which spares a system call
        // on an ordinary echo.
        bool writable = false; // EPOLLOUT is asked for
        bool seen = false; // the first bytes have come
        bool exchange = false;
    };
    std::unordered_map<int, Conn> conns;
    epoll_event evs[512];
    char buf[65536];
    auto watch = [ep](int fd, bool writable) {
        epoll_event ev {};
        ev.events = EPOLLIN | EPOLLRDHUP | (writable ? unsigned(EPOLLOUT) : 0u);
        ev.data.fd = fd;
        epoll_ctl(ep, EPOLL_CTL_MOD, fd, &ev);
    };
    for (;;) {
        const int n = epoll_wait(ep, evs, 512, -1);
        for (int i = 0; i < n; ++i) {
            const int fd = evs[i].data.fd;
            if (fd == listenFd) {
                // One event can stand for several waiting connections, so they are accepted until
                // none is left. The listening socket does not block, which is what ends the loop.
                for (;;) {
                    const int c = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (c < 0)
                        break;
                    const int one = 1;
                    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    epoll_event ev {};
                    ev.events = EPOLLIN | EPOLLRDHUP;
                    ev.data.fd = c;
                    epoll_ctl(ep, EPOLL_CTL_ADD, c, &ev);
                }
                continue;
            }
            bool closed = (evs[i].events & (EPOLLHUP | EPOLLERR)) != 0;
            Conn &c = conns[fd];
            std::string &out = c.out;
            if (evs[i].events & (EPOLLIN | EPOLLRDHUP)) {
                for (;;) {
                    const ssize_t r = ::read(fd, buf, sizeof buf);
                    if (r > 0) {
                        out.append(buf, size_t(r));
                        continue;
                    }
                    if (r == 0 || (errno != EAGAIN && errno != EINTR))
                        closed = true;
                    break;
                }
                // Decided once, on the first bytes. A move carries "gameRequest", which does not
                // contain the quoted "request", so players stay connected while exchanges are
                // closed.
                if (!c.seen && !out.empty()) {
                    c.seen = true;
                    c.exchange = out.find("\"request\":") != std::string::npos;
                }
            }
            while (!closed && !out.empty()) {
                const ssize_t w = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
                if (w <= 0) {
                    // A full buffer is no reason to close. The rest stays in out and goes when the
                    // socket reports that it is writable.
                    closed = w < 0 && errno != EAGAIN && errno != EINTR;
                    break;
                }
                out.erase(0, size_t(w));
            }
            // An exchange is closed only when its echo has gone out completely, or the client
            // would see a cut-off answer. After the erase, c and out refer to nothing.
            if (closed || (c.exchange && out.empty())) {
                epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
                ::close(fd);
                conns.erase(fd);
            } else if (c.writable != !out.empty()) {
                c.writable = !out.empty();
                watch(fd, c.writable);
            }
        }
    }
}

int echoServer()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Asks for the cores taskset left to this process: pinned to "0,1" it counts 2 and runs two
    // threads.
    sched_getaffinity(0, sizeof set, &set);
    const int threads = std::max(1, CPU_COUNT(&set));
    auto listenOn = [](quint16 port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int one = 1;
        // Has to be set before bind on every socket that shares the port, the first one included,
        // or the later ones are turned away.
        setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 4096) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    std::vector<int> listeners { listenOn(0) };
    if (listeners[0] < 0)
        return 1;
    sockaddr_in a {};
    socklen_t len = sizeof a;
    // The first socket was bound to port 0 and got a free port from the system. The others then
    // join that one.
    getsockname(listeners[0], reinterpret_cast<sockaddr *>(&a), &len);
    const quint16 port = ntohs(a.sin_port);
    while (int(listeners.size()) < threads)
        listeners.push_back(listenOn(port));
    // ServerProcess::start looks for "game port", the number and the comma, so this wording is
    // part of how the two processes meet.
    std::printf("echo server: game port %u, %d threads\n", port, threads);
    // Into a pipe, standard output is buffered in blocks. Without the flush the line would stay
    // here and the parent would wait in vain.
    std::fflush(stdout);
    std::vector<std::thread> loops;
    for (const int fd : listeners)
        if (fd >= 0)
            loops.emplace_back(echoLoop, fd);
    for (auto &t : loops)
        t.join();
    return 0;
}

struct DbTotals
{
    // cupsCharged is the running total of cups given back by recharging. It lets the check
    // separate recharges from entry fees, as both change cups.
    long coins = 0, score = 0, cups = 0, cupsCharged = 0, tickets = 0;
};

std::unordered_map<int, DbTotals> readTotals(const QString &dbPath, const std::vector<AccountSlot> &accounts)
{
    std::unordered_map<int, DbTotals> out;
    {
        const QUrl url(dbPath);
        const bool postgres
            = url.scheme() == QLatin1String("postgresql") || url.scheme() == QLatin1String("postgres");
        QSqlDatabase db = QSqlDatabase::addDatabase(
            postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), QStringLiteral("check"));
        if (postgres) {
            db.setHostName(url.host());
            db.setPort(url.port(5432));
            db.setUserName(url.userName());
            db.setPassword(url.password());
            db.setDatabaseName(url.path().mid(1));
        } else {
            db.setDatabaseName(dbPath);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral(
                "SELECT id, coins, score, cups, cups_charged_total FROM accounts WHERE bot = 0"));
            while (q.next())
                out[q.value(0).toInt()] = DbTotals { q.value(1).toLongLong(), q.value(2).toLongLong(),
                    q.value(3).toLongLong(), q.value(4).toLongLong(), 0 };
            q.exec(
                QStringLiteral("SELECT account_id, SUM(tickets) FROM lottery_tickets GROUP BY account_id"));
            while (q.next())
                out[q.value(0).toInt()].tickets = q.value(1).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    (void)accounts;
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--echo-server")))
        return echoServer();
    const bool nginx = args.contains(QStringLiteral("--nginx-baseline"));
    // nginx stands where the echo does: nothing to register, no game; only the admission phase.
    const bool echo = args.contains(QStringLiteral("--echo-baseline")) || nginx;
    const QString serverBinary = nginx ? argString(args, "--nginx", QStringLiteral("nginx"))
        : echo                         ? QCoreApplication::applicationFilePath()
                                       : argString(args, "--server",
                                           QDir(QCoreApplication::applicationDirPath())
                                               .filePath(QStringLiteral("../../server/lumeno-server")));
    const QString serverCores = argString(args, "--server-cores", QStringLiteral("0,1"));
    const QString loadCores = argString(args, "--load-cores", QStringLiteral("2-5"));
    const int threads = std::clamp(argInt(args, "--threads", 4), 1, 16);
    const int addresses = std::clamp(argInt(args, "--addresses", 16), 1, 250);
    const int pipelines = std::clamp(argInt(args, "--pipelines", 0), 0, kMaxConnections);
    const int holdMs = std::clamp(argInt(args, "--hold-ms", 10000), 1000, 600000);
    const int chatLines = std::clamp(argInt(args, "--chat-lines", 0), 0, 1000);
    const int exchanges = std::clamp(argInt(args, "--exchanges", 0), 0, 10000000);
    const int concurrency = std::clamp(argInt(args, "--concurrency", 16), 1, 2000);
    const int players = std::clamp(argInt(args, "--players", 0), 0, kMaxConnections);
    const bool human = argString(args, "--pace", QStringLiteral("human")) != QLatin1String("full");
    const int durationS = std::clamp(argInt(args, "--duration-s", 60), 1, kMaxDurationS);
    const int rssEveryS = std::clamp(argInt(args, "--rss-every-s", 10), 1, 3600);
    const int botWaitMs = argInt(args, "--bot-wait-ms", 8000);
    const int keepAliveMs = argInt(args, "--keepalive-ms", 5000);
    // Raised priority for the server and the generator (negative values need root).
    const int niceness = std::clamp(argInt(args, "--nice", geteuid() == 0 ? -10 : 0), -20, 19);

    rlimit lim {};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    const int needed = std::max(pipelines, players) + concurrency + 64;
    if (rlim_t(needed) > lim.rlim_cur) {
        std::fprintf(stderr, "open-file limit %lu is too low for %d connections\n",
            (unsigned long)lim.rlim_cur, needed);
        return 1;
    }

    QTemporaryDir dir;
    PrivatePostgres postgres;
    QString dbPath = argString(args, "--db", dir.filePath(QStringLiteral("load.db")));
    if (args.contains(QStringLiteral("--postgres")) && !echo) {
        dbPath = postgres.start(argString(args, "--postgres-cores", serverCores));
        if (dbPath.isEmpty()) {
            std::fprintf(stderr, "the private PostgreSQL did not start\n");
            return 1;
        }
        std::printf("store: PostgreSQL on 127.0.0.1:%u, pinned to cores %s\n", postgres.port,
            qPrintable(argString(args, "--postgres-cores", serverCores)));
        metric("postgres", 1);
    }
    ServerProcess server;
    QStringList serverArgs = echo
        ? QStringList { QStringLiteral("--echo-server") }
        : QStringList { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--http-port"),
              QStringLiteral("0"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
              QStringLiteral("--db"), dbPath, QStringLiteral("--bot-wait-ms"), QString::number(botWaitMs),
              QStringLiteral("--keepalive-ms"), QString::number(keepAliveMs),
              QStringLiteral("--cup-recharge-ms"), QStringLiteral("500"), QStringLiteral("--result-show-ms"),
              QString::number(human ? 3000 : 200), QStringLiteral("--last-move-pause-percent"),
              QString::number(human ? 100 : 0), QStringLiteral("--bot-move-ms"),
              QString::number(human ? 800 : 20), QStringLiteral("--max-per-address"),
              QStringLiteral("4096"), QStringLiteral("--operator-port"), QStringLiteral("-1") };
    const bool traced = !echo && !args.contains(QStringLiteral("--no-trace"));
    if (traced)
        serverArgs << QStringLiteral("--trace-pushes");
    quint16 nginxPort = 0;
    if (nginx) {
        nginxPort = freePort();
        const QString conf = dir.filePath(QStringLiteral("nginx.conf"));
        if (!writeNginxConfig(conf, dir.path(), nginxPort, coreCount(serverCores))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(conf));
            return 1;
        }
        serverArgs = { QStringLiteral("-p"), dir.path(), QStringLiteral("-c"), conf, QStringLiteral("-e"),
            dir.filePath(QStringLiteral("error.log")) };
    }
    metric("echo_baseline", echo ? 1 : 0);
    if (!server.start(serverBinary, serverCores, niceness, args.contains(QStringLiteral("--realtime")),
            serverArgs, nginxPort)) {
        std::fprintf(stderr, "server did not start (%s)\n", qPrintable(serverBinary));
        return 1;
    }
    pinTo(loadCores);
    setpriority(PRIO_PROCESS, 0, niceness);
    std::printf("%s pid %lld on 127.0.0.1:%u pinned to cores %s; load generator on cores %s, %d threads, "
                "%d source addresses\n",
        nginx      ? "nginx"
            : echo ? "bare echo server"
                   : "server",
        server.pid, server.port, qPrintable(serverCores), qPrintable(loadCores), threads, addresses);
    std::fflush(stdout);

    // Accounts: guests, one per player or member.
    const int accountCount = std::max({ players, std::min(pipelines, 2000), 1 });
    std::vector<AccountSlot> accounts(static_cast<size_t>(accountCount));
    QElapsedTimer clock;
    clock.start();
    for (auto &a : accounts) {
        if (echo)
            break; // nothing to register with
        const auto r = blockingExchange(server.port, QByteArrayLiteral("{\"request\":1063}"));
        if (!r || !r->account) {
            std::fprintf(stderr, "registration failed\n");
            server.stop();
            return 1;
        }
        a.id = r->account->id;
        a.credential = r->account->credential.toLatin1();
        DataClass d;
        d.request = Codes::REQUEST_AUTHENTICATE_SESSION;
        d.account->id = a.id;
        d.account->credential = r->account->credential;
        a.auth = framed(*JsonHelper::GetUtf8(d));
    }
    if (!echo)
        std::printf("%d guest accounts registered in %.2f s\n", accountCount, clock.elapsed() / 1000.0);
    const auto before = echo ? std::unordered_map<int, DbTotals> {} : readTotals(dbPath, accounts);

    Stats stats;
    std::atomic<bool> stopping { false };
    std::atomic<bool> draining { false };
    std::atomic<bool> spin { false };
    std::unique_ptr<std::atomic<bool>[]> offered(new std::atomic<bool>[size_t(kPlayerCount)]);
    for (int i = 0; i < kPlayerCount; ++i)
        offered[size_t(i)] = true;
    Config cfg;
    cfg.port = server.port;
    cfg.traced = traced;
    cfg.http = nginx;
    cfg.addresses = addresses;
    cfg.human = human;
    cfg.echo = echo;
    cfg.accounts = &accounts;
    cfg.gameOffered = offered.get();
    cfg.stopping = &stopping;
    cfg.draining = &draining;
    cfg.spin = &spin;
    cfg.stats = &stats;
    for (auto &a : accounts) {
        if (nginx) {
            // One request on a connection kept alive, as a browser's first.
            cfg.chatHandshakes.push_back("GET / HTTP/1.1\r\nHost: lumeno\r\n\r\n");
            continue;
        }
        if (echo) {
            // The echo answers the handshake with itself: one frame each way admits a member.
            cfg.chatHandshakes.push_back(framed("{\"response\":100}"));
            continue;
        }
        DataClass d;
        d.request = Codes::REQUEST_AUTHENTICATE_SESSION;
        d.subRequest = Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER;
        d.account->id = a.id;
        d.account->credential = QString::fromLatin1(a.credential);
        cfg.chatHandshakes.push_back(framed(*JsonHelper::GetUtf8(d)));
    }
    std::vector<std::unique_ptr<Driver>> drivers;
    for (int i = 0; i < threads; ++i) {
        drivers.push_back(std::make_unique<Driver>(cfg, i));
        Driver *d = drivers.back().get();
        d->thread = std::thread([d] { d->loop(); });
    }
    auto waitFor = [&](auto done, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < timeoutMs)
            QThread::msleep(2);
        return done();
    };
    const long rssStart = server.rssKb();

    // Phase 1: chat-room pipelines, admitted in waves of at most 1,000 in flight.
    if (pipelines > 0) {
        clock.restart();
        const qint64 admitFromNs = monoNs();
        const double cpu0 = server.cpuSeconds();
        for (int i = 0; i < pipelines; ++i) {
            while (i - stats.admitted.load() - stats.lost.load() > 1000)
                QThread::usleep(200);
            const int account = i % accountCount;
            drivers[size_t(i % threads)]->post([&cfg, account](Driver &d) {
                d.connectSeat(Role::Member, cfg.chatHandshakes[size_t(account)]);
            });
        }
        waitFor([&] { return stats.admitted.load() + stats.lost.load() >= pipelines; }, 60000);
        const double admitS = clock.elapsed() / 1000.0;
        const double admitCpu = server.cpuSeconds() - cpu0;
        QThread::msleep(1000);
        const long rssHeld = server.rssKb();
        const double cpu1 = server.cpuSeconds();
        QThread::msleep(holdMs);
        const double idle = (server.cpuSeconds() - cpu1) / (holdMs / 1000.0);
        std::printf("pipelines: %ld admitted of %d in %.3f s (%.0f/s, server CPU %.2f s), %ld lost\n",
            stats.admitted.load(), pipelines, admitS, pipelines / admitS, admitCpu, stats.lost.load());
        // The moments to cut a profile of the server to the admission (perf record -k mono,
        // perf report --time FROM,TO).
        std::printf("admission on the monotonic clock: %.6f,%.6f\n", double(admitFromNs) / 1e9,
            double(admitFromNs) / 1e9 + admitS);
        std::printf(
            "idle: %.1f %% of one core over %.0f s with keep-alives every %d ms; server RSS %ld kB -> %ld kB "
            "(%.1f kB per pipeline)\n",
            idle * 100, holdMs / 1000.0, keepAliveMs, rssStart, rssHeld,
            double(rssHeld - rssStart) / std::max<long>(1, stats.admitted.load()));
        std::fflush(stdout);
        metric("pipelines_wanted", pipelines);
        metric("pipelines_admitted", stats.admitted.load());
        metric("pipelines_lost", stats.lost.load());
        metric("admit_s", admitS);
        metric(
            "admit_cpu_us_per_pipeline", admitCpu * 1e6 / double(std::max<long>(1, stats.admitted.load())));
        metric("admit_per_s", pipelines / admitS);
        metric("idle_cpu_pct", idle * 100);
        metric("rss_start_kb", rssStart);
        metric("rss_held_kb", rssHeld);
        metric("rss_per_pipeline_kb", double(rssHeld - rssStart) / std::max<long>(1, stats.admitted.load()));

        if (chatLines > 0 && echo) {
            std::printf("chat: no fan-out on the bare echo\n");
        } else if (chatLines > 0) {
            // One more member sends the lines; every member (the sender too) receives them.
            Seat *sender = nullptr;
            std::atomic<bool> ready { false };
            drivers[0]->post([&](Driver &d) {
                sender = d.connectSeat(Role::Sender, cfg.chatHandshakes[0]);
                ready = true;
            });
            waitFor([&] { return ready.load(); }, 5000);
            waitFor([&] { return stats.admitted.load() + stats.lost.load() >= pipelines + 1; }, 5000);
            const long members = stats.admitted.load() - stats.lost.load();
            std::vector<double> lastMs, firstMs;
            spin = true;
            QThread::msleep(100);
            const double cpuBefore = server.cpuSeconds();
            for (int k = 0; k < chatLines; ++k) {
                stats.chatReceived = 0;
                stats.chatLastNs = 0;
                stats.chatFirstNs = 0;
                qint64 sentNs = 0;
                std::atomic<bool> sent { false };
                drivers[0]->post([&](Driver &d) {
                    sentNs = monoNs();
                    d.send(sender,
                        framed(QByteArray("{\"gameRequest\":100,\"message\":\"line ") + QByteArray::number(k)
                            + "\"}"));
                    sent = true;
                });
                waitFor([&] { return sent.load() && stats.chatReceived.load() >= members; }, 10000);
                lastMs.push_back(double(stats.chatLastNs.load() - sentNs) / 1e6);
                firstMs.push_back(double(stats.chatFirstNs.load() - sentNs) / 1e6);
                if (stats.chatReceived.load() < members)
                    std::printf(
                        "  line %d reached %ld of %ld members\n", k, stats.chatReceived.load(), members);
                QThread::msleep(300);
            }
            const double cpuLines = server.cpuSeconds() - cpuBefore - 0.3 * chatLines * idle;
            spin = false;
            std::vector<double> sorted = lastMs;
            std::sort(sorted.begin(), sorted.end());
            std::sort(firstMs.begin(), firstMs.end());
            std::printf("chat: the first member reached after p50 %.1f ms\n", firstMs[firstMs.size() / 2]);
            std::printf("chat: %d lines to %ld members: last member reached after p50 %.1f ms, max %.1f ms; "
                        "server CPU per line %.1f ms = %.2f us per member\n",
                chatLines, members, sorted[sorted.size() / 2], sorted.back(), cpuLines * 1000 / chatLines,
                cpuLines * 1e6 / chatLines / double(std::max<long>(1, members)));
            std::fflush(stdout);
            metric("chat_members", members);
            metric("chat_first_p50_ms", firstMs[firstMs.size() / 2]);
            metric("chat_last_p50_ms", sorted[sorted.size() / 2]);
            metric("chat_last_max_ms", sorted.back());
            metric("chat_cpu_us_per_member", cpuLines * 1e6 / chatLines / double(std::max<long>(1, members)));
        }
    }

    // Phase 2: request exchanges with the pipelines still open.
    if (exchanges > 0) {
        for (int kind = echo ? 1 : 0; kind < 2; ++kind) {
            stats.exchangesDone = 0;
            stats.exchangesFailed = 0;
            stats.connectRetries = 0;
            stats.exchangeMs.clear();
            std::atomic<long> started { 0 };
            const std::string bare
                = echo ? framed("{\"request\":777,\"response\":100}") : framed("{\"request\":777}");
            auto startOne = [&](Driver &d) {
                const long n = started.fetch_add(1);
                if (n >= exchanges)
                    return;
                const std::string &body = kind == 0 ? accounts[size_t(n % accountCount)].auth : bare;
                if (!d.connectSeat(Role::Exchange, body))
                    stats.exchangesFailed.fetch_add(1);
            };
            for (auto &d : drivers) {
                d->exchangeDone = [&startOne, &started](Driver &dr, Seat &s, bool retry) {
                    if (retry)
                        started.fetch_sub(1);
                    s.result = true;
                    startOne(dr);
                };
            }
            clock.restart();
            const double cpu0 = server.cpuSeconds();
            for (int i = 0; i < concurrency; ++i)
                drivers[size_t(i % threads)]->post(startOne);
            waitFor([&] { return stats.exchangesDone.load() + stats.exchangesFailed.load() >= exchanges; },
                120000);
            const double s = clock.elapsed() / 1000.0;
            const double cpu = server.cpuSeconds() - cpu0;
            std::vector<double> ms;
            {
                std::lock_guard lock(stats.mutex);
                ms = stats.exchangeMs;
            }
            const double p50 = percentile(ms, 0.5), p99 = percentile(ms, 0.99);
            const double mx = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
            std::printf("%s: %ld in %.2f s = %.0f/s, %ld failed, %ld connects tried again; p50 %.2f ms, p99 "
                        "%.2f ms, max %.2f ms; server CPU "
                        "%.1f us each (concurrency %d, %ld pipelines open)\n",
                kind == 0 ? "session authentications"
                          : "bare requests (connect, accept, one frame each way, close)",
                stats.exchangesDone.load(), s, stats.exchangesDone.load() / s, stats.exchangesFailed.load(),
                stats.connectRetries.load(), p50, p99, mx,
                cpu * 1e6 / std::max<long>(1, stats.exchangesDone.load()), concurrency,
                stats.admitted.load() - stats.lost.load());
            std::fflush(stdout);
            const std::string key = kind == 0 ? "auth_" : "bare_";
            metric(key + "per_s", stats.exchangesDone.load() / s);
            metric(key + "failed", stats.exchangesFailed.load());
            metric(key + "p50_ms", p50);
            metric(key + "p99_ms", p99);
            metric(key + "max_ms", mx);
            metric(key + "cpu_us", cpu * 1e6 / std::max<long>(1, stats.exchangesDone.load()));
            for (auto &d : drivers)
                d->exchangeDone = nullptr;
            QThread::msleep(500);
        }
    }

    // Phase 3: whole matches, one after another, for the duration.
    if (players > 0) {
        const long pushes0 = stats.pushes.load();
        const double cpu0 = server.cpuSeconds();
        const double ownCpu0 = ownCpuSeconds();
        clock.restart();
        for (int i = 0; i < players; ++i) {
            drivers[size_t(i % threads)]->post([i](Driver &d) { d.startPlayer(i); });
            if (i % 500 == 499)
                QThread::msleep(50);
        }
        if (echo) {
            std::printf("echo players: %d, %s pace, %d s\n", players, human ? "human" : "full", durationS);
        } else {
            std::printf(
                "matches: %d players, %s pace, %d s; games:", players, human ? "human" : "full", durationS);
            for (int g = 0; g < kPlayerCount; ++g)
                std::printf(" %s", kPlayers[g].key);
            std::printf("\n");
        }
        long lastPushes = pushes0;
        double lastCpu = cpu0;
        qint64 lastAt = clock.elapsed();
        long rssFirst = 0, rssMax = 0, rssLast = 0;
        int maxMatches = 0;
        while (clock.elapsed() < qint64(durationS) * 1000) {
            QThread::msleep(
                std::min<qint64>(rssEveryS * 1000LL, qint64(durationS) * 1000 - clock.elapsed() + 1));
            const qint64 at = clock.elapsed();
            const long pushes = stats.pushes.load();
            const double cpu = server.cpuSeconds();
            const long rss = server.rssKb();
            const int matches = stats.concurrentMatches();
            maxMatches = std::max(maxMatches, matches);
            if (rssFirst == 0 && at > 60000)
                rssFirst = rss;
            rssMax = std::max(rssMax, rss);
            rssLast = rss;
            std::printf("  %5.0f s: RSS %ld kB, %d concurrent matches, %.0f pushes/s, server CPU %.0f %%, "
                        "%ld results, "
                        "%ld moves\n",
                at / 1000.0, rss, matches, (pushes - lastPushes) * 1000.0 / std::max<qint64>(1, at - lastAt),
                (cpu - lastCpu) * 100000.0 / std::max<qint64>(1, at - lastAt), stats.results.load(),
                stats.moves.load());
            std::fflush(stdout);
            lastPushes = pushes;
            lastCpu = cpu;
            lastAt = at;
        }
        const double seconds = clock.elapsed() / 1000.0;
        // The rates are of the run's duration; the finishing matches after it are not in them.
        const long pushesRun = stats.pushes.load() - pushes0, movesRun = stats.moves.load();
        const double serverCpuRun = server.cpuSeconds() - cpu0, ownCpuRun = ownCpuSeconds() - ownCpu0;
        // The matches under way finish, so that every result that is stored is also heard: and
        // so do the players between two matches (a handshake on its way, a lobby gathering),
        // whose entry fees would otherwise be left unsettled when the server stops.
        draining = true;
        waitFor([&] { return stats.inPlay.load() == 0 && stats.playersOpen.load() == 0; }, 120000);
        QThread::msleep(200);
        stopping = true;
        for (auto &d : drivers)
            d->post([](Driver &) {});
        for (auto &d : drivers)
            d->thread.join();
        std::vector<double> lat;
        {
            std::lock_guard lock(stats.mutex);
            lat.swap(stats.latencyMs);
        }
        const double mx = lat.empty() ? 0 : *std::max_element(lat.begin(), lat.end());
        const double p50 = percentile(lat, 0.5), p99 = percentile(lat, 0.99);
        std::printf(
            "matches: %ld seats of ours in matches that began, %ld results, %ld without a result (pipeline "
            "ended mid-match), peak %d concurrent; %.0f pushes/s; server CPU %.0f %% of one core on "
            "average, the generator's %.0f %% (on %d cores)\n",
            stats.matchesStarted.load(), stats.results.load(), stats.noResult.load(), maxMatches,
            pushesRun / seconds, serverCpuRun * 100 / seconds, ownCpuRun * 100 / seconds, coreCount(loadCores));
        for (int g = 0; g < kPlayerCount && !echo; ++g) {
            std::vector<double> &v = stats.latencyPerGame[g];
            if (v.empty() && stats.resultsPerGame[g].load() == 0)
                continue;
            const double gmax = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
            std::printf(
                "  %s: %ld results; push latency p50 %.2f ms, p99 %.2f ms, max %.2f ms (%zu samples)\n",
                kPlayers[g].key, stats.resultsPerGame[g].load(), percentile(v, 0.5), percentile(v, 0.99),
                gmax, v.size());
        }
        if (echo)
            std::printf("echo latency (a move-sized frame sent -> its echo received): %zu samples, p50 %.2f ms, "
                        "p99 %.2f ms, max %.2f ms\n",
                lat.size(), p50, p99, mx);
        else
            std::printf("push latency (move sent -> the board update answering it received by the same "
                        "player): %zu samples, p50 %.2f ms, p99 %.2f ms, max %.2f ms; %ld moves had no answer "
                        "(made while the match was being decided: its result follows the game's pause, and "
                        "is not timed)\n",
                lat.size(), p50, p99, mx, stats.unanswered.load());
        if (rssFirst > 0)
            std::printf("server RSS: %ld kB after the first minute, %ld kB at most, %ld kB at the end (%+.1f "
                        "%% since "
                        "the first minute)\n",
                rssFirst, rssMax, rssLast, (double(rssLast) / double(rssFirst) - 1) * 100);
        else
            std::printf("server RSS: %ld kB at most, %ld kB at the end\n", rssMax, rssLast);
        std::fflush(stdout);
        metric("players", players);
        metric("human_pace", human ? 1 : 0);
        metric("seconds", seconds);
        metric("pushes_per_s", pushesRun / seconds);
        metric("moves_per_s", movesRun / seconds);
        metric("moves_unanswered", stats.unanswered.load());
        metric("matches_started", stats.matchesStarted.load());
        metric("results", stats.results.load());
        metric("no_result", stats.noResult.load());
        metric("peak_matches", maxMatches);
        metric("push_samples", double(lat.size()));
        metric("push_p50_ms", p50);
        metric("push_p99_ms", p99);
        metric("push_max_ms", mx);
        reportSlowPushes(stats, traced);
        metric("server_cpu_pct", serverCpuRun * 100 / seconds);
        metric("load_cpu_pct", ownCpuRun * 100 / seconds);
        metric("rss_first_minute_kb", rssFirst);
        metric("rss_max_kb", rssMax);
        metric("rss_last_kb", rssLast);
    } else {
        stopping = true;
        for (auto &d : drivers)
            d->post([](Driver &) {});
        for (auto &d : drivers)
            d->thread.join();
    }

    // The award check: the database against what the results announced and the fees paid.
    server.stop();
    if (echo)
        return 0;
    const auto after = readTotals(dbPath, accounts);
    long bad = 0, coins = 0, score = 0, tickets = 0, cups = 0;
    for (const auto &a : accounts) {
        const DbTotals b = before.count(a.id) ? before.at(a.id) : DbTotals {};
        const DbTotals e = after.count(a.id) ? after.at(a.id) : DbTotals {};
        const bool ok = e.coins - b.coins == a.coins.load() && e.score - b.score == a.score.load()
            && e.tickets - b.tickets == a.tickets.load()
            && (e.cups - b.cups) - (e.cupsCharged - b.cupsCharged) <= 0
            && (e.cups - b.cups) - (e.cupsCharged - b.cupsCharged) >= -a.cupsPaid.load();
        coins += a.coins.load();
        score += a.score.load();
        tickets += a.tickets.load();
        cups += a.cupsPaid.load();
        if (!ok) {
            if (bad < 5)
                std::printf("  account %d: coins %+ld announced %+ld, score %+ld announced %+ld, tickets "
                            "%+ld announced "
                            "%+ld, cups %+ld with %ld recharged and %ld paid\n",
                    a.id, e.coins - b.coins, a.coins.load(), e.score - b.score, a.score.load(),
                    e.tickets - b.tickets, a.tickets.load(), e.cups - b.cups, e.cupsCharged - b.cupsCharged,
                    a.cupsPaid.load());
            ++bad;
        }
    }
    std::printf("award check: %s (%zu accounts; %ld coins, %ld score, %ld lottery tickets announced; %ld "
                "cups paid)\n",
        bad == 0 ? "every award adds up" : qPrintable(QStringLiteral("%1 accounts do not add up").arg(bad)),
        accounts.size(), coins, score, tickets, cups);
    metric("award_accounts", double(accounts.size()));
    metric("award_bad_accounts", bad);
    return bad == 0 ? 0 : 2;
}

// Benchmark of a hub of several nodes (not run by CI): starts a local hub with scripts/cluster
// (PostgreSQL, Redis, N lumeno-server nodes each pinned to two cores of its own, HAProxy), drives
// it from one epoll thread on cores of its own, and prints:
//
//   held       pipelines held by one node and by every node at once (the same count per node),
//              admission time and each node's CPU while only keep-alives flow;
//   chat       one chat line to M members spread over the nodes, and with every member on one
//              node: time until the first, the median and the last member has it; beside it
//              Redis's own PUBLISH to M subscribers (the floor of a hop through Redis);
//   push       Connect Four matches whose two players sit on one node against matches whose
//              players sit on two nodes (one carried to the match's node): move sent until the
//              server's answer reaches the same player, p50 and p99 per kind of seat;
//   death      kill -9 of a node that holds pipelines (through HAProxy) and hosts matches: time
//              until each dropped player is answered again through HAProxy (back on the main
//              menu), and until the dead node's matches are settled in the store.
//
// lumeno-cluster-bench [--nodes 3] [--held 6000] [--members 10000] [--lines 5] [--pairs 150]
//     [--dropped 600] [--settle-pairs 40] [--base-port 27000] [--node-cores "0,1 2,3 4,5"]
//     [--redis-cores LIST] [--load-cores 6,7] [--script PATH] [--build DIR]
// With LUMENO_BENCH_METRICS=FILE the figures also go to FILE as "key=value" lines.

#include "../common/Metrics.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/Frame.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/C4_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace lumeno;

namespace {

// Monotonic, so a change of the wall clock during a run can't bend a measured span. The fraction
// is kept: 2 s and 500000 ns give 2000.5.
double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Takes p in percent, 0 to 100, and its own copy of the values, because it sorts them. An empty
// list gives 0, so a zero in the report can also mean that nothing was measured.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank: of ten values, p 50 gives 4.5 + 0.5 = index 5, p 99 gives 8.91 + 0.5, cut to
    // index 9, and p 0 gives the smallest.
    const size_t i = std::min(v.size() - 1, size_t(p / 100.0 * double(v.size() - 1) + 0.5));
    return v[i];
}

QByteArray framed(const DataClass &d)
{
    return frame::encode(*JsonHelper::GetUtf8(d));
}

// Restricts the calling thread to a list such as "0,2-4", which means cores 0, 2, 3 and 4. An
// empty list leaves the set empty, which the kernel refuses, so the result is false.
bool pinTo(const QString &cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QString &part : cores.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        for (int c = range[0].toInt(); c <= (range.size() > 1 ? range[1].toInt() : range[0].toInt()); ++c)
            CPU_SET(c, &set);
    }
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// User plus system time the process has used so far; callers take the difference of two readings.
// A process that can't be read, pid 0 included, counts as 0.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The process name stands in parentheses and may itself hold spaces or parentheses, so
    // splitting starts after the last one. Index 0 is then the state, the third field of the line,
    // which puts user time (field 14) at index 11 and system time (field 15) at 12, both in clock
    // ticks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// One connection of the crowd: frames (or, for Redis, raw bytes) in, whole writes out.
struct Conn
{
    int fd = -1;
    int node = 0;
    // Bytes received that do not yet make a whole frame; the rest is appended by later reads.
    QByteArray in;
    // Bytes the kernel has not taken yet; flush() continues with them once the socket is writable.
    QByteArray out;
    // Turns false for good when the connection is closed. The object itself stays until the loop's
    // closeAll(), so callers may keep testing this through their pointer.
    bool open = false;
    bool raw = false; // Redis: no frames
    // For a raw connection this gets whatever bytes one read brought, which need not match message
    // borders.
    std::function<void(Conn &, const QByteArray &)> onFrame;
    std::function<void(Conn &)> onClosed;
    // Free for the caller: admit() keeps the member's index here, redisPublish() whether the
    // subscription was confirmed.
    int tag = 0;
};

// Owns every connection and runs all their handlers on the calling thread, inside runUntil().
// Nothing is received while the caller is elsewhere, so even a plain pause is written as a
// runUntil() whose condition never holds.
class Loop
{
public:
    Loop() { m_ep = epoll_create1(EPOLL_CLOEXEC); }
    ~Loop()
    {
        closeAll();
        ::close(m_ep);
    }

    // `spread`: from 127.0.0.2 … 127.0.0.17, so no source address runs out of ports (Redis's
    // protected mode takes 127.0.0.1 only).
    Conn *connect(int port, int node = 0, bool spread = true)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return nullptr;
        // Sends small frames at once; otherwise the kernel could hold one back until an earlier
        // one is acknowledged, and that wait would show up in the latencies.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        if (spread) {
            // The port stays 0, so the kernel picks a free one on the chosen source address.
            sockaddr_in src {};
            src.sin_family = AF_INET;
            src.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + (m_next++ % 16));
            ::bind(fd, reinterpret_cast<sockaddr *>(&src), sizeof src);
        }
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // On a non-blocking socket EINPROGRESS is the usual answer. A returned pointer therefore
        // does not mean connected: a refusal shows up later, when read() fails and closes the
        // connection.
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            return nullptr;
        }
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        c->node = node;
        c->open = true;
        // Registered for writing from the start, so bytes queued before the connection is
        // established go out as soon as it is.
        epoll_event ev { EPOLLIN | EPOLLOUT | EPOLLRDHUP, {} };
        // The event carries the Conn's address. That is stable because the object lives on the
        // heap, so a growing map moves only the owning pointer.
        ev.data.ptr = c.get();
        epoll_ctl(m_ep, EPOLL_CTL_ADD, fd, &ev);
        Conn *raw = c.get();
        m_conns.emplace(raw, std::move(c));
        return raw;
    }

    // Queues the bytes and writes what the kernel takes now; the remainder leaves from runUntil().
    // On a closed connection the bytes are dropped without a sign to the caller.
    void send(Conn *c, const QByteArray &bytes)
    {
        if (!c->open)
            return;
        c->out += bytes;
        flush(c);
    }

    // May be called twice. It doesn't call onClosed, which is kept for closings noticed in read(),
    // so closing from this side never sets off a reconnect.
    void close(Conn *c)
    {
        if (!c->open)
            return;
        c->open = false;
        epoll_ctl(m_ep, EPOLL_CTL_DEL, c->fd, nullptr);
        ::close(c->fd);
    }

    // Frees the connections, so each Conn pointer handed out by this loop is invalid afterwards.
    // close() leaves the map alone, which is why it can be called while iterating over it.
    void closeAll()
    {
        for (auto &[raw, c] : m_conns)
            close(raw);
        m_conns.clear();
    }

    // Runs until `done` holds or `timeoutMs` passes; true when `done` held.
    bool runUntil(const std::function<bool()> &done, double timeoutMs)
    {
        // The condition is tested before each wait, so one that already holds returns true without
        // touching a socket, even with no time left.
        const double until = nowMs() + timeoutMs;
        epoll_event events[512];
        while (!done()) {
            const double left = until - nowMs();
            if (left <= 0)
                return false;
            // Waits at most 20 ms at a time, so a condition that depends on something other than
            // these sockets, such as the database in the death part, is still tested regularly. An
            // interrupted wait returns -1 and simply goes round again.
            const int n = epoll_wait(m_ep, events, 512, int(std::min(left, 20.0)));
            for (int i = 0; i < n; ++i) {
                auto *c = static_cast<Conn *>(events[i].data.ptr);
                // A handler run earlier in this batch may have closed this connection. Its object
                // is still in the map, so the flag can be read.
                if (!c->open)
                    continue;
                if (events[i].events & EPOLLOUT)
                    flush(c);
                // Errors and hang-ups also go to read(), where recv() hands out the remaining
                // bytes first and then tells how the connection ended.
                if (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
                    read(c);
            }
        }
        return true;
    }

private:
    void flush(Conn *c)
    {
        while (!c->out.isEmpty()) {
            // MSG_NOSIGNAL turns a write to a connection the peer has closed into an error;
            // without it SIGPIPE would end the benchmark when a node is killed.
            const ssize_t w = ::send(c->fd, c->out.constData(), size_t(c->out.size()), MSG_NOSIGNAL);
            // A full socket buffer and a broken connection are treated alike: the rest stays
            // queued, and a break is picked up by read().
            if (w <= 0)
                return;
            c->out.remove(0, w);
        }
    }

    // Empties the socket before delivering anything, so frames that arrived together are handed
    // over in one pass, in order.
    void read(Conn *c)
    {
        char buf[65536];
        for (;;) {
            const ssize_t r = ::recv(c->fd, buf, sizeof buf, 0);
            if (r > 0) {
                c->in.append(buf, r);
                continue;
            }
            if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // End of stream or an error. Frames received before the end are delivered first, and
            // the connection is marked closed before onClosed runs, so that handler may open a new
            // one right away.
            deliver(c);
            close(c);
            if (c->onClosed)
                c->onClosed(*c);
            return;
        }
        deliver(c);
    }

    void deliver(Conn *c)
    {
        if (c->raw) {
            // The buffer is emptied before the handler runs, so each byte is handed over once.
            if (c->onFrame && !c->in.isEmpty())
                c->onFrame(*c, std::exchange(c->in, {}));
            return;
        }
        while (c->in.size() >= frame::kPrefixSize) {
            const auto len = frame::decodePrefix(c->in.constData());
            // A frame whose body has not arrived in full stays in the buffer until a later read
            // completes it.
            if (!len || c->in.size() < frame::kPrefixSize + *len)
                return;
            const QByteArray body = c->in.mid(frame::kPrefixSize, *len);
            // The frame is taken out before its handler runs; the handler works on a copy of the
            // body.
            c->in.remove(0, frame::kPrefixSize + *len);
            if (c->onFrame)
                c->onFrame(*c, body);
            // The handler may have closed the connection; the frames behind this one are then left
            // undelivered.
            if (!c->open)
                return;
        }
    }

    int m_ep = -1;
    int m_next = 0;
    std::unordered_map<Conn *, std::unique_ptr<Conn>> m_conns;
};

struct Account
{
    int id = 0;
    QString credential;
};

// Sends one request on a connection of its own and waits up to 10 s for the answer. The result is
// empty when the connection fails or closes, when time runs out, or when the body can't be parsed.
// The local loop closes the connection on return.
std::optional<DataClass> blockingExchange(int port, const DataClass &request)
{
    Loop loop;
    std::optional<DataClass> reply;
    Conn *c = loop.connect(port);
    if (!c)
        return reply;
    c->onFrame = [&](Conn &, const QByteArray &body) { reply = JsonHelper::GetObject<DataClass>(body); };
    loop.send(c, framed(request));
    loop.runUntil([&] { return reply.has_value() || !c->open; }, 10000);
    return reply;
}

DataClass sessionOf(const Account &a, int sub)
{
    DataClass d;
    d.request = Codes::REQUEST_AUTHENTICATE_SESSION;
    d.subRequest = sub;
    // Relies on a new DataClass already holding an account; requests that must go without one
    // reset it, as gameRequest() does.
    d.account->id = a.id;
    d.account->credential = a.credential;
    return d;
}

QByteArray gameRequest(int code)
{
    DataClass d;
    d.account.reset();
    d.gameRequest = code;
    return framed(d);
}

// What the cluster script needs to know, and where its services listen. All ports follow from the
// base: with 27000 the nodes are at 27001, 27002 and so on, HAProxy at 27345 and Redis at 27379.
struct Hub
{
    QString script;
    QString build;
    QString dir;
    int base = 27000;
    int nodes = 3;
    QString nodeCores;
    QString redisCores; // none: Redis runs where the system puts it

    int gamePort(int node) const { return base + 1 + node; }
    int front() const { return base + 345; }
    int redis() const { return base + 379; }
    // Nodes are counted from 0 here and from 1 in the file names. Gives 0 when the file can't be
    // opened, and the kill in the death part relies on this being a real pid.
    qint64 pid(int node) const
    {
        QFile f(QStringLiteral("%1/node%2.pid").arg(dir).arg(node + 1));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    }
    // Blocks until the script ends, for at most two minutes. Start and stop get the same directory
    // and base port through the environment, so the stop acts on the hub that was started.
    bool run(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BUILD"), build);
        env.insert(QStringLiteral("CLUSTER_DIR"), dir);
        env.insert(QStringLiteral("BASE_PORT"), QString::number(base));
        env.insert(QStringLiteral("NODE_CORES"), nodeCores);
        env.insert(QStringLiteral("REDIS_CORES"), redisCores);
        env.insert(QStringLiteral("NODE_ARGS"),
            QStringLiteral(
                "--bot-wait-ms 60000 --result-show-ms 200 --keepalive-ms 5000 --node-lease-ms 3000 "
                "--max-per-address 0"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(script, args);
        return p.waitForFinished(120000) && p.exitCode() == 0;
    }
};

// Opens `count` chat pipelines, member i on node nodeOf(i); returns the admission time in ms
// (every member greeted with its two frames), or -1.
double admit(Loop &loop, std::vector<Conn *> &members, const std::vector<Account> &accounts, int count,
    const std::function<int(int)> &portOf, std::vector<int> &greeted)
{
    // The caller owns this array because the handlers below go on counting in it after admit() has
    // returned.
    greeted.assign(size_t(count), 0);
    int ready = 0;
    const double t0 = nowMs();
    members.clear();
    for (int i = 0; i < count; ++i) {
        Conn *c = loop.connect(portOf(i));
        if (!c)
            return -1;
        c->tag = i;
        // Counts a member once, at exactly its second frame. After a successful admission each
        // count is already 2 or more, so later keep-alives raise it further without touching the
        // local `ready` again.
        c->onFrame = [&greeted, &ready](Conn &conn, const QByteArray &) {
            if (++greeted[size_t(conn.tag)] == 2)
                ++ready;
        };
        // Members share the accounts in turn: 10000 members on 1000 accounts make ten pipelines
        // per player.
        loop.send(c,
            framed(
                sessionOf(accounts[size_t(i) % accounts.size()], Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
        members.push_back(c);
        if (i % 500 == 499)
            loop.runUntil([] { return false; }, 1); // let the nodes breathe between bursts
    }
    if (!loop.runUntil([&] { return ready == count; }, 60000))
        return -1;
    return nowMs() - t0;
}

// Milliseconds from sending until the first, the median and the last receiver had it. All stay 0
// when nobody was reached, so `heard` has to be read with them.
struct LineFigures
{
    double first = 0, median = 0, last = 0;
    int heard = 0;
};

// One chat line from member `sender` (a different one each time: the chat allowance is per
// player); time until every member has it.
LineFigures chatLine(Loop &loop, std::vector<Conn *> &members, int sender, const QByteArray &text)
{
    std::vector<double> at;
    at.reserve(members.size());
    for (Conn *c : members)
        c->onFrame = [&at, &text](Conn &, const QByteArray &body) {
            // The text is different for each line, so a keep-alive or another message is not taken
            // for this one.
            if (body.contains(text))
                at.push_back(nowMs());
        };
    DataClass line;
    line.account.reset();
    line.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    line.message = QString::fromLatin1(text);
    line.newMessage.emplace().message = QString::fromLatin1(text);
    const double t0 = nowMs();
    loop.send(members[size_t(sender)], framed(line));
    // The sender is one of the members and must hear its own line too. After 5 s the figures cover
    // only those reached, and `heard` tells how many that was.
    loop.runUntil([&] { return at.size() >= members.size(); }, 5000);
    LineFigures f;
    f.heard = int(at.size());
    if (!at.empty()) {
        for (double &t : at)
            t -= t0;
        f.first = percentile(at, 0);
        f.median = percentile(at, 50);
        f.last = percentile(at, 100);
    }
    return f;
}

// Redis's own fan-out: `count` subscribers of one channel and one PUBLISH of `payload`.
LineFigures redisPublish(Loop &loop, int port, int count, const QByteArray &payload)
{
    std::vector<Conn *> subs;
    int subscribed = 0;
    std::vector<double> at;
    for (int i = 0; i < count; ++i) {
        Conn *c = loop.connect(port, 0, false);
        c->raw = true;
        c->onFrame = [&](Conn &conn, const QByteArray &bytes) {
            // Only the first confirmation counts; the tag keeps later bytes from counting the same
            // subscriber twice.
            if (conn.tag == 0 && bytes.contains("subscribe")) {
                conn.tag = 1;
                ++subscribed;
            }
            if (bytes.contains(payload.left(24)))
                at.push_back(nowMs());
        };
        loop.send(c, QByteArrayLiteral("SUBSCRIBE lumeno:bench\r\n"));
        subs.push_back(c);
    }
    LineFigures f;
    // Publishing before all subscriptions are confirmed would miss the late ones. If they don't
    // come within 30 s, the zero figures are returned.
    if (!loop.runUntil([&] { return subscribed == count; }, 30000))
        return f;
    // A connection that has subscribed may not issue PUBLISH in Redis's default protocol, so the
    // publisher gets its own.
    Conn *pub = loop.connect(port, 0, false);
    pub->raw = true;
    const QByteArray channel = QByteArrayLiteral("lumeno:bench");
    // The command as an array of three strings, each preceded by its length in bytes: the channel
    // goes out as $12 and a payload of 300 bytes as $300. The lengths are computed so the payload
    // may hold any bytes.
    const QByteArray cmd = QByteArrayLiteral("*3\r\n$7\r\nPUBLISH\r\n$") + QByteArray::number(channel.size())
        + "\r\n" + channel + "\r\n$" + QByteArray::number(payload.size()) + "\r\n" + payload + "\r\n";
    const double t0 = nowMs();
    loop.send(pub, cmd);
    loop.runUntil([&] { return int(at.size()) >= count; }, 5000);
    for (double &t : at)
        t -= t0;
    f.heard = int(at.size());
    f.first = percentile(at, 0);
    f.median = percentile(at, 50);
    f.last = percentile(at, 100);
    // Without this the subscribers would still be on the channel at the next call and Redis would
    // send that PUBLISH to them as well.
    for (Conn *c : subs)
        loop.close(c);
    loop.close(pub);
    return f;
}

// A Connect Four player that drops its discs at once and times each answer.
struct Player
{
    Conn *conn = nullptr;
    // -1 until the match settings arrive; seatPair() waits on this.
    int seat = -1;
    // Discs in each column, from both players, as reported by the server.
    int heights[7] = {};
    // The moment the outstanding move was sent, or -1 while none is under way.
    double sentAt = -1;
    bool done = false;
    bool passive = false; // waits in its match without moving
    // Not owned; several players add to one list. It must be set before the player moves and
    // outlive the loop's runs.
    std::vector<double> *latencies = nullptr;
};

// Installs the handler that plays the match. It keeps a reference to the player, so the object
// must not move while the connection is in use; callers hold players on the heap for that reason.
void wirePlayer(Loop &loop, Player &p)
{
    p.conn->onFrame = [&loop, &p](Conn &, const QByteArray &body) {
        // The body is read as both records, since the settings, state and winner are taken from
        // the general one and the columns from the game's own.
        const auto g = JsonHelper::GetObject<C4_data>(body);
        const auto d = JsonHelper::GetObject<DataClass>(body);
        if (!g || !d)
            return;
        if (d->request == Codes::REQUEST_SYNC_GAME_SETTINGS && d->gameSettings)
            p.seat = d->gameSettings->yourPosition;
        if (d->request == Codes::REQUEST_SYNC_GAME_WINNER || d->state == Codes::LOBBY_STATE_GB_FINISHED)
            p.done = true;
        if (g->gameRequest == Codes::GAME_REQUEST_C4_FILL_COLUMN) {
            // Counted for either player's disc, so the heights follow the whole board. The clamp
            // keeps a column outside 0 to 6 from writing past the array.
            ++p.heights[std::clamp(g->fillColumn, 0, 6)];
            // Only the player's own disc, with a move outstanding, ends a measurement; the
            // opponent's discs arrive as the same message.
            if (g->fillWith == p.seat && p.sentAt >= 0) {
                p.latencies->push_back(nowMs() - p.sentAt);
                p.sentAt = -1;
            }
        }
        // The highlight message is the cue to move. A passive player ignores it and so keeps its
        // match open.
        if (g->gameRequest == Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER && !p.done && !p.passive) {
            // Each player starts from the column of its seat and goes right, past full ones,
            // wrapping after the last. Seat 1 drops into column 1 until it holds six discs, then
            // into column 2.
            int c = std::max(0, p.seat) % 7;
            while (p.heights[c] >= 6)
                c = (c + 1) % 7;
            C4_data move;
            move.gameRequest = Codes::GAME_REQUEST_C4_FILL_COLUMN;
            move.fillColumn = c;
            p.sentAt = nowMs();
            loop.send(p.conn, frame::encode(*JsonHelper::GetUtf8(move)));
        }
    };
}

// Seats two players one after the other (the first one's node hosts the match); true once both
// have their settings.
bool seatPair(
    Loop &loop, Player &a, Player &b, const Account &accA, const Account &accB, int portA, int portB)
{
    // The second player connects only after the first has its settings, which fixes who comes
    // first. Each gets up to 10 s, and the loop keeps serving all other matches meanwhile.
    for (auto [p, acc, port] : { std::tuple { &a, &accA, portA }, std::tuple { &b, &accB, portB } }) {
        p->conn = loop.connect(port);
        if (!p->conn)
            return false;
        wirePlayer(loop, *p);
        loop.send(p->conn, framed(sessionOf(*acc, Codes::REQUEST_PREPARE_CONNECT_4_PLAYER)));
        loop.send(p->conn, gameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE));
        if (!loop.runUntil([p] { return p->seat >= 0; }, 10000))
            return false;
    }
    return true;
}

// The word after the first occurrence of the option, or the fallback when the option is absent or
// stands last without a value.
QString arg(const QStringList &args, const char *name, const QString &fallback)
{
    const int i = args.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString root
        = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).absolutePath();
    Hub hub;
    // At least two, because the carried players and the death part need a node besides the match's
    // own. Text that is no number reads as 0 and so becomes 2.
    hub.nodes = std::clamp(arg(args, "--nodes", QStringLiteral("3")).toInt(), 2, 8);
    hub.base = arg(args, "--base-port", QStringLiteral("27000")).toInt();
    hub.nodeCores = arg(args, "--node-cores", QStringLiteral("0,1 2,3 4,5"));
    hub.redisCores = arg(args, "--redis-cores", QString());
    hub.build = arg(args, "--build", root);
    const QString source = QStringLiteral(LUMENO_SOURCE_DIR);
    hub.script = arg(args, "--script", source + QStringLiteral("/scripts/cluster"));
    // The count is per node, so the limit is divided: with three nodes it is 6333 each, which
    // keeps the pass over all nodes within 19000 connections.
    const int held = std::clamp(arg(args, "--held", QStringLiteral("6000")).toInt(), 10, 19000 / hub.nodes);
    const int memberCount = std::clamp(arg(args, "--members", QStringLiteral("10000")).toInt(), 10, 18000);
    const int lines = std::clamp(arg(args, "--lines", QStringLiteral("5")).toInt(), 1, 50);
    const int pairs = std::clamp(arg(args, "--pairs", QStringLiteral("150")).toInt(), 1, 2000);
    const int dropped = std::clamp(arg(args, "--dropped", QStringLiteral("600")).toInt(), 1, 5000);
    const int settlePairs = std::clamp(arg(args, "--settle-pairs", QStringLiteral("40")).toInt(), 1, 1000);
    // Declared before the stopper, so it is destroyed after it: the stop script still finds the
    // pid files when it runs.
    QTemporaryDir dir;
    hub.dir = dir.path();

    rlimit lim {};
    getrlimit(RLIMIT_NOFILE, &lim);
    // Thousands of sockets need more descriptors than the usual soft limit, so it is raised to the
    // hard one. This comes before the start because child processes inherit it.
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);

    std::printf("starting a hub of %d nodes (cores %s) under %s\n", hub.nodes, qPrintable(hub.nodeCores),
        qPrintable(hub.dir));
    // The script writes straight to the same output; without the flush this line could appear
    // after the script's own.
    std::fflush(stdout);
    if (!hub.run({ QStringLiteral("start"), QString::number(hub.nodes) })) {
        std::fprintf(stderr, "the hub did not start\n");
        // The stopper below does not exist yet, so whatever part did start is taken down here.
        hub.run({ QStringLiteral("stop") });
        return 1;
    }
    // Done only after the start, since child processes inherit the affinity: what the script does
    // not pin itself would otherwise share the load's cores.
    pinTo(arg(args, "--load-cores", QStringLiteral("6,7")));
    // Stops the hub on each return from here on, the early error returns included.
    struct Stopper
    {
        Hub &hub;
        ~Stopper() { hub.run({ QStringLiteral("stop") }); }
    } stopper { hub };

    // Guests, shared by the members (presence counts a player once however many pipelines).
    std::vector<Account> accounts;
    // A thousand accounts, registered on the nodes in turn, each over its own short connection.
    for (int i = 0; i < 1000; ++i) {
        DataClass reg;
        reg.request = Codes::REQUEST_REGISTER_GUEST_USER;
        const auto r = blockingExchange(hub.gamePort(i % hub.nodes), reg);
        if (!r || !r->account) {
            std::fprintf(stderr, "registration failed\n");
            return 1;
        }
        accounts.push_back({ r->account->id, r->account->credential });
    }

    // --- held -------------------------------------------------------------------------------
    {
        for (int spread : { 1, hub.nodes }) {
            // One loop per pass: its end closes all pipelines, so the next pass starts without
            // them.
            Loop loop;
            std::vector<Conn *> members;
            std::vector<int> greeted;
            const int count = held * spread;
            const double ms = admit(
                loop, members, accounts, count, [&](int i) { return hub.gamePort(i % spread); }, greeted);
            // Read after the admission, so the cost of greeting the crowd is left out of the
            // keep-alive figure.
            std::vector<double> cpu0;
            for (int n = 0; n < spread; ++n)
                cpu0.push_back(cpuSeconds(hub.pid(n)));
            loop.runUntil([] { return false; }, 10000);
            int open = 0;
            for (Conn *c : members)
                open += c->open ? 1 : 0;
            double maxCpu = 0;
            // The growth over the 10 s of the wait, as a share of one core: 0.5 s of CPU time
            // gives 5 %. The busiest node is kept.
            for (int n = 0; n < spread; ++n)
                maxCpu = std::max(maxCpu, (cpuSeconds(hub.pid(n)) - cpu0[size_t(n)]) / 10.0 * 100.0);
            std::printf("held: %d pipelines on %d node(s): admitted in %.0f ms, %d still open after 10 s, "
                        "busiest node %.1f %% of a core on keep-alives\n",
                count, spread, ms, open, maxCpu);
            const std::string key = spread == 1 ? "held_one_node" : "held_all_nodes";
            metric(key, open);
            metric(key + "_admit_ms", ms);
            metric(key + "_idle_cpu_pct", maxCpu);
        }
    }

    // --- chat ---------------------------------------------------------------------------------
    const QByteArray payloadForRedis(300, 'x');
    // Member i sits on node i % spread, so the first pass deals the members out evenly and the
    // second puts all of them on node 0.
    for (int spread : { hub.nodes, 1 }) {
        Loop loop;
        std::vector<Conn *> members;
        std::vector<int> greeted;
        const double ms = admit(
            loop, members, accounts, memberCount, [&](int i) { return hub.gamePort(i % spread); }, greeted);
        if (ms < 0) {
            std::fprintf(stderr, "chat members were not admitted\n");
            return 1;
        }
        std::vector<double> lasts, medians, firsts;
        int heard = 0;
        for (int k = 0; k < lines; ++k) {
            const QByteArray text = QByteArrayLiteral("bench line ") + QByteArray::number(spread) + "-"
                + QByteArray::number(k) + "-" + QByteArray::number(qint64(nowMs()));
            const LineFigures f = chatLine(loop, members, k * 7 % memberCount, text);
            lasts.push_back(f.last);
            medians.push_back(f.median);
            firsts.push_back(f.first);
            // Keeps the smallest reach over the lines; 0 stands for "not set yet", so the first
            // line's count is taken as it is.
            heard = std::min(heard == 0 ? f.heard : heard, f.heard);
            loop.runUntil([] { return false; }, 300);
        }
        std::printf("chat: a line to %d members on %d node(s): first %.1f ms, median %.1f ms, last %.1f ms "
                    "(medians of %d lines; worst last %.1f ms; fewest members reached %d)\n",
            memberCount, spread, percentile(firsts, 50), percentile(medians, 50), percentile(lasts, 50),
            lines, percentile(lasts, 100), heard);
        const std::string key = spread == 1 ? "chat_one_node" : "chat_all_nodes";
        metric(key + "_last_ms", percentile(lasts, 50));
        metric(key + "_worst_last_ms", percentile(lasts, 100));
        metric(key + "_median_ms", percentile(medians, 50));
    }
    {
        Loop loop;
        std::vector<double> lasts;
        // Kept outside the loop for the report, which shows the median member of the last PUBLISH
        // beside the median of all the last-member times.
        LineFigures f;
        for (int k = 0; k < lines; ++k) {
            f = redisPublish(loop, hub.redis(), memberCount, payloadForRedis);
            lasts.push_back(f.last);
        }
        std::printf(
            "chat peer: Redis's PUBLISH to %d subscribers: last %.1f ms (median of %d), median member "
            "%.1f ms\n",
            memberCount, percentile(lasts, 50), lines, f.median);
        metric("chat_redis_publish_last_ms", percentile(lasts, 50));
    }

    // --- push ---------------------------------------------------------------------------------
    {
        Loop loop;
        // `local` takes both players of a one-node match. In a two-node match the first seated
        // player fills `hostSide` and the other `carried`.
        std::vector<double> local, hostSide, carried;
        std::vector<std::unique_ptr<Player>> players;
        int seated = 0;
        // Twice the pairs, because even turns make one-node matches and odd ones two-node matches:
        // 150 pairs give 150 of each. Alternating puts both kinds under the same load, as earlier
        // matches already play while later ones are being seated.
        for (int i = 0; i < pairs * 2; ++i) {
            const bool cross = i % 2 == 1;
            auto a = std::make_unique<Player>();
            auto b = std::make_unique<Player>();
            a->latencies = cross ? &hostSide : &local;
            b->latencies = cross ? &carried : &local;
            // The first player goes round the nodes and a carried one sits on the next node: with
            // three nodes, turn 5 puts them on nodes 2 and 0.
            const int nodeA = i % hub.nodes;
            const int nodeB = cross ? (nodeA + 1) % hub.nodes : nodeA;
            if (seatPair(loop, *a, *b, accounts[size_t(2 * i) % accounts.size()],
                    accounts[size_t(2 * i + 1) % accounts.size()], hub.gamePort(nodeA), hub.gamePort(nodeB)))
                ++seated;
            players.push_back(std::move(a));
            players.push_back(std::move(b));
        }
        // A player whose connection closed counts as finished too, so one lost pipeline doesn't
        // hold up the report for the full two minutes.
        loop.runUntil(
            [&] {
                for (auto &p : players)
                    if (!p->done && p->conn->open)
                        return false;
                return true;
            },
            120000);
        std::printf(
            "push: %d pairs seated; one node: %zu moves, p50 %.2f ms, p99 %.2f ms; two nodes, player on "
            "the match's node: %zu moves, p50 %.2f ms, p99 %.2f ms; player carried from another node: "
            "%zu moves, p50 %.2f ms, p99 %.2f ms\n",
            seated, local.size(), percentile(local, 50), percentile(local, 99), hostSide.size(),
            percentile(hostSide, 50), percentile(hostSide, 99), carried.size(), percentile(carried, 50),
            percentile(carried, 99));
        metric("push_one_node_p50_ms", percentile(local, 50));
        metric("push_one_node_p99_ms", percentile(local, 99));
        metric("push_carried_p50_ms", percentile(carried, 50));
        metric("push_carried_p99_ms", percentile(carried, 99));
        metric("push_host_side_p99_ms", percentile(hostSide, 99));
    }

    // --- death --------------------------------------------------------------------------------
    {
        Loop loop;
        // The last node. It is never node 0, as there are at least two, so node 0 can take the
        // carried players of the odd matches.
        const int victim = hub.nodes - 1;
        // Matches hosted by the victim: both players there, or one carried from another node.
        std::vector<std::unique_ptr<Player>> players;
        std::vector<double> unused;
        for (int i = 0; i < settlePairs; ++i) {
            auto a = std::make_unique<Player>();
            auto b = std::make_unique<Player>();
            a->latencies = b->latencies = &unused;
            // Nobody moves, so these matches cannot be played to their end before the kill and
            // their entry fees are still open at that moment.
            a->passive = b->passive = true;
            // Seated and kept waiting for the match to begin: no move is made before the kill.
            const int nodeB = i % 2 == 0 ? victim : 0;
            seatPair(loop, *a, *b, accounts[size_t(500 + 2 * i) % accounts.size()],
                accounts[size_t(501 + 2 * i) % accounts.size()], hub.gamePort(victim), hub.gamePort(nodeB));
            players.push_back(std::move(a));
            players.push_back(std::move(b));
        }
        loop.runUntil([] { return false; }, 2500); // the matches begin
        // Players between matches, on pipelines through HAProxy.
        std::vector<Conn *> members;
        std::vector<int> greeted;
        // HAProxy chooses the node, so how many of these pipelines sit on the victim is not known
        // beforehand; the closings after the kill tell.
        admit(
            loop, members, accounts, dropped, [&](int) { return hub.front(); }, greeted);
        const qint64 victimPid = hub.pid(victim);
        std::vector<double> back;
        int droppedCount = 0;
        // Declared before the handlers that refer to it and set just before the kill, so each
        // return is measured from there.
        double t0 = 0;
        for (Conn *c : members) {
            // Runs when the loop notices the closing. The member's tag leads back to its account,
            // so the same player signs in again on the new connection.
            c->onClosed = [&](Conn &conn) {
                ++droppedCount;
                // The app is back on its main menu: its next request goes through the one address.
                Conn *again = loop.connect(hub.front());
                again->onFrame = [&back, &t0](Conn &, const QByteArray &body) {
                    const auto r = JsonHelper::GetObject<DataClass>(body);
                    if (r && r->response > 0)
                        back.push_back(nowMs() - t0);
                };
                loop.send(again, framed(sessionOf(accounts[size_t(conn.tag) % accounts.size()], 0)));
            };
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(hub.base + 432);
        db.setUserName(QStringLiteral("lumeno"));
        db.setDatabaseName(QStringLiteral("lumeno"));
        db.open();
        // Counts the whole table. A failed query gives -1 and not 0, so it can't pass for
        // everything being settled.
        auto feesLeft = [&db] {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("SELECT COUNT(*) FROM entry_fees")) && q.next() ? q.value(0).toInt()
                                                                                         : -1;
        };
        const int feesBefore = feesLeft();
        t0 = nowMs();
        ::kill(pid_t(victimPid), SIGKILL);
        double settled = -1;
        loop.runUntil(
            [&] {
                // Asked on each turn of the loop until the count first reaches 0; after that the
                // time is fixed and the database is left alone.
                if (settled < 0 && feesLeft() == 0)
                    settled = nowMs() - t0;
                // Right after the kill no closing has been seen yet and 0 >= 0 would hold, so at
                // least one dropped pipeline is required.
                return settled >= 0 && int(back.size()) >= droppedCount && droppedCount > 0;
            },
            30000);
        // When the 30 s run out first, `settled` is still -1 and the return times cover only those
        // who were answered.
        std::printf("death: node%d killed holding %d of %d pipelines through HAProxy: all back in %.0f ms "
                    "(median %.0f ms); %d entry fees of its %d matches settled %.0f ms after the kill\n",
            victim + 1, droppedCount, dropped, percentile(back, 100), percentile(back, 50), feesBefore,
            settlePairs, settled);
        metric("death_dropped", droppedCount);
        metric("death_back_max_ms", percentile(back, 100));
        metric("death_back_median_ms", percentile(back, 50));
        metric("death_settled_ms", settled);
    }
    return 0;
}

// Tap Fast under load. Three parts, each printed as a table:
//  1. engine: the cost of judging one tap (a wrong tap: one reset to its player; a right tap:
//     a progress message to each of four seats), on a recording context;
//  2. server: the reference server on loopback with two people and two bots; one player floods
//     wrong taps at a set rate while the other finds 1 to 25, and the time from each of the
//     second player's taps to its progress message is measured (p50, p99, max), so a flood
//     that holds the others up shows as a longer wait;
//  3. page: the playground page on an offscreen window with the software renderer while a
//     race's messages arrive: the main thread's per-frame work and the rendered frame time.
// Options: --flood-rates 0,500,5000,max  --matches N  --tap-cap N  --part engine|server|page|all

#include "../common/PageBench.h"
#include "ServerFixture.h"
#include "TapFastEngine.h"
#include "protocol/FrameClock.h"
#include "protocol/records/TF_Data.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

// Times Tap Fast at three depths, which main runs in turn: the engine called directly, the engine
// behind a real socket, and the page that shows its messages. The engine part feeds encoded taps
// to TapFastEngine through a context that only counts. The server part starts a ServerFixture for
// each flood rate and calls race for each match, where a Pipe plays on the main thread against a
// Flooder thread; the two coordinate through the Flooder's atomic flags. The page part fills
// MatchState first, loads the page, then delivers prepared messages at a fixed pace in frames.
Q_IMPORT_QML_PLUGIN(Lumeno_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_MatchPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Games_TapFastPlugin)

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::MatchContext;
using lumeno::server::TapFastEngine;

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the fraction, so 1500 microseconds gives 1.5 and not 1; sub-millisecond latencies and the
// per-tap costs depend on that.
double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Returns the bare JSON of one tap, without framing: Flooder frames it itself, while race hands it
// to Pipe::send as it is. Callers use 25 as the wrong tap, since a player who has found nothing
// yet must start at 1.
QByteArray tapBody(int number)
{
    TF_Data d;
    d.gameRequest = Codes::GAME_REQUEST_TF_TAP_NUMBER;
    d.fillWith = number;
    return *JsonHelper::GetUtf8(d);
}

// ---- 1. engine ----------------------------------------------------------------------------

class CountingContext : public MatchContext
{
public:
    qint64 bytes = 0;
    int messages = 0;
    int seatCount() const override { return 4; }
    bool isBot(int) const override { return false; }
    int playerId(int seat) const override { return seat + 1; }
    QString gamerTag(int) const override { return QStringLiteral("p"); }
    void sendTo(int, const QByteArray &body) override
    {
        bytes += body.size();
        ++messages;
    }
    // A broadcast counts as one message, not four; a figure of four per tap can come only from
    // separate sendTo calls.
    void broadcast(const QByteArray &body) override { sendTo(0, body); }
    void startTimer(int, int) override { }
    void cancelTimer(int) override { }
    void scheduleBotMove(int, int) override { }
    void finish(int) override { }
    // Fixed results keep runs repeatable: a bound of 25 gives 3, a bound of 3 gives 0. A zero
    // bound returns 0 because the modulo would divide by zero.
    quint32 random(quint32 bound) override { return bound ? 3 % bound : 0; }
    // The clock stands still, so to the engine every tap of a run happens at the same instant.
    qint64 nowMs() const override { return 0; }
};

void enginePart()
{
    std::printf("engine: cost of judging one tap (decode, judge, encode, hand over)\n");
    std::printf("  %-34s %12s %14s\n", "tap", "us per tap", "messages/tap");
    const QByteArray wrong = tapBody(25);
    // The first pass has no cap and the second allows 40 taps a second, so the two rows compare a
    // judged wrong tap with one that goes over the limit.
    for (const int cap : { 0, 40 }) {
        CountingContext ctx;
        TapFastEngine engine(
            { .count = 25, .hintPrice = 10, .seed = 1, .maxTapsPerSecond = cap, .bots = {} });
        const int n = 200000;
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i)
            engine.onPlayerMessage(ctx, 0, wrong);
        // Total milliseconds times 1000, divided by the taps, gives microseconds per tap: 200 ms
        // over 200000 taps is 1 us.
        std::printf("  %-34s %12.3f %14.2f\n",
            cap ? "wrong, past the per-second cap" : "wrong, uncapped: a reset each",
            ms(Clock::now() - start) * 1000 / n, double(ctx.messages) / n);
    }
    {
        // Right taps: 24 per match (the 25th ends it), then a fresh engine.
        CountingContext ctx;
        int taps = 0;
        auto total = Clock::duration::zero();
        // The bodies are encoded once, ahead of the timed loop, so building the requests is not
        // charged to the engine.
        QList<QByteArray> bodies;
        for (int k = 1; k <= 24; ++k)
            bodies.append(tapBody(k));
        for (int m = 0; m < 5000; ++m) {
            TapFastEngine engine(
                { .count = 25, .hintPrice = 10, .seed = 1, .maxTapsPerSecond = 0, .bots = {} });
            // The clock starts after the engine is built, so setting up 5000 engines stays out of
            // the total. Only the 24 calls of each match are added, 120000 taps in all.
            const auto start = Clock::now();
            // One seat plays a whole match, because the numbers must come in order from the same
            // player; m % 4 moves on to the next seat with each match.
            for (const QByteArray &b : bodies)
                engine.onPlayerMessage(ctx, m % 4, b);
            total += Clock::now() - start;
            taps += 24;
        }
        std::printf("  %-34s %12.3f %14.2f\n", "right (progress to four seats)", ms(total) * 1000 / taps,
            double(ctx.messages) / taps);
    }
}

// ---- 2. server ----------------------------------------------------------------------------

// Floods wrong taps on its own thread and socket, reading what comes back so that the server
// never drops it for unread bytes.
class Flooder : public QThread
{
public:
    Flooder(quint16 port, const DataClass &handshake, int ratePerSecond)
        : m_port(port)
        , m_handshake(*JsonHelper::GetUtf8(handshake))
        , m_rate(ratePerSecond)
    {
    }
    std::atomic<bool> flooding { false };
    std::atomic<bool> stop { false };
    std::atomic<qint64> sent { 0 };
    std::atomic<bool> ready { false };

    void run() override
    {
        // The socket is created inside run so that it belongs to this thread; a Qt socket must be
        // used from the thread it lives in.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (!s.waitForConnected(3000))
            return;
        s.write(frame::encode(m_handshake));
        s.waitForBytesWritten(1000);
        DataClass lobbyReady;
        lobbyReady.account.reset();
        lobbyReady.gameRequest = Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE;
        s.write(frame::encode(*JsonHelper::GetUtf8(lobbyReady)));
        DataClass gameReady = lobbyReady;
        gameReady.gameRequest = Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE;
        bool sentReady = false;
        const QByteArray wrong = frame::encode(tapBody(25));
        auto last = Clock::now();
        double owed = 0;
        while (!stop) {
            // This thread runs no event loop, so the blocking wait is what lets the socket take in
            // data. It also paces the loop, at up to about 1 ms a pass when nothing arrives.
            s.waitForReadyRead(1);
            const QByteArray in = s.readAll();
            if (!sentReady && in.contains("\"state\":203")) {
                s.write(frame::encode(*JsonHelper::GetUtf8(gameReady)));
                sentReady = true;
                ready = true;
            }
            // Moving last forward while idle keeps waiting time from turning into owed taps.
            // Without it, one second of waiting at 5000 a second would start the flood with a
            // burst of 5000.
            if (!flooding) {
                last = Clock::now();
                continue;
            }
            const auto now = Clock::now();
            // Taps owed for the time since the last pass. At 500 a second a 1 ms pass owes 0.5, so
            // one tap goes out every second pass; the fraction stays in owed. A rate of 0 owes
            // nothing and gives the quiet baseline, and a negative rate means 200 taps on each
            // pass, whatever the time.
            owed += m_rate >= 0 ? ms(now - last) * m_rate / 1000.0 : 200.0;
            last = now;
            int batch = int(owed);
            owed -= batch;
            QByteArray out;
            for (int i = 0; i < batch; ++i)
                out += wrong;
            if (!out.isEmpty()) {
                s.write(out);
                s.flush();
                // Counts taps handed to the socket, not taps the server has judged.
                sent += batch;
            }
        }
    }

private:
    quint16 m_port;
    QByteArray m_handshake;
    int m_rate;
};

// Filled by race and usable only when ok is true; ok is set at the very end, so a race that
// stopped early is told apart from a full one.
struct RaceResult
{
    std::vector<double> latencies;
    qint64 floodTaps = 0;
    double seconds = 0;
    double floodSeconds = 0;
    bool ok = false;
};

// Plays one match with the flooder and the measured player as two separate guests. Both must
// report lobby ready and then game ready before the flood starts, and any timeout on the measured
// player's side returns with ok still false.
RaceResult race(ServerFixture &f, int rate)
{
    RaceResult r;
    const Account flooderAccount = f.guest();
    const Account player = f.guest();
    Flooder flooder(f.port(), session(flooderAccount, Codes::REQUEST_PREPARE_TAP_FAST_PLAYER), rate);
    flooder.start();
    QThread::msleep(50); // the flooder opens the lobby
    Pipe p;
    if (!p.open(f.port(), session(player, Codes::REQUEST_PREPARE_TAP_FAST_PLAYER)))
        return r;
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    QList<int> board;
    while (true) {
        const auto d = p.nextEnvelope(10000);
        if (!d)
            return r;
        if (d->request == Codes::REQUEST_SYNC_GAME_SETTINGS && d->gameSettings && d->gameSettings->numbers)
            board = *d->gameSettings->numbers;
        if (d->state == Codes::LOBBY_STATE_TF_PLAYING)
            break;
    }
    p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    // The flooder sets ready after it has written its own game-ready message, so the flood cannot
    // begin while it is still in the lobby.
    while (!flooder.ready)
        QThread::msleep(1);
    const auto floodStart = Clock::now();
    flooder.flooding = true;
    QThread::msleep(200); // the flood is running before the race
    const auto start = Clock::now();
    for (int n = 1; n <= 25; ++n) {
        // The clock starts before the send, so a latency covers the send, the server's work, and
        // reading and decoding everything that arrives ahead of the answer.
        const auto sentAt = Clock::now();
        p.send(tapBody(n));
        bool heard = false;
        while (!heard) {
            const QByteArray body = p.next(5000);
            if (body.isNull())
                return r;
            const auto g = JsonHelper::GetObject<TF_Data>(QString::fromUtf8(body));
            // Each number found is worth 4 points of progress, so tap 1 is answered by 4 and tap
            // 25 by 100. Any other message, such as progress that does not carry this value, is
            // read and passed over.
            heard = g && g->gameRequest == Codes::GAME_REQUEST_TF_UPDATE_PROGRESS && g->progresses
                && g->progresses->myValue == n * 4;
        }
        r.latencies.push_back(ms(Clock::now() - sentAt));
        // The pause spreads the taps over at least half a second. A race has only 25 taps, so this
        // player stays below the default cap of 40 a second.
        QThread::msleep(20);
    }
    r.seconds = ms(Clock::now() - start) / 1000;
    r.floodTaps = flooder.sent;
    // Runs from the start of the flood, including the 200 ms lead-in, because floodTaps counts
    // those taps as well; the two must cover the same span for the rate to be right.
    r.floodSeconds = ms(Clock::now() - floodStart) / 1000;
    flooder.stop = true;
    flooder.wait();
    r.ok = true;
    return r;
}

void serverPart(const QStringList &rates, int matches, int cap)
{
    std::printf("\nserver: a second player's tap -> own progress message while one player floods wrong taps"
                " (engine cap %d taps/s; 0: none)\n",
        cap);
    std::printf("  %-12s %10s %10s %10s %10s %14s\n", "flood/s", "p50 ms", "p99 ms", "max ms", "samples",
        "flood sent/s");
    for (const QString &rateText : rates) {
        // Here -1 stands for unlimited, which Flooder recognises by the sign. Text that is not a
        // number becomes 0, which means no flood.
        const int rate = rateText == QLatin1String("max") ? -1 : rateText.toInt();
        // A new server for each rate keeps one rate's matches and leftover load out of the next.
        // Its waits are shortened so that little time goes by between races.
        ServerFixture f;
        f.options.botWaitMs = 300;
        f.options.lobbyReadyWaitMs = 200;
        f.options.resultShowMs = 50;
        TapFastEngine::registerWith(
            f.options, { .count = 25, .hintPrice = 10, .seed = 0, .maxTapsPerSecond = cap, .bots = {} });
        if (!f.start()) {
            std::printf("  server did not start: %s\n", qPrintable(f.server.errorString()));
            return;
        }
        std::vector<double> all;
        double floodPerSecond = 0;
        int done = 0;
        for (int m = 0; m < matches; ++m) {
            // Failed races are left out of the samples and the average alike. With 4 matches that
            // all finish, a row rests on 100 samples.
            const RaceResult r = race(f, rate);
            if (!r.ok)
                continue;
            all.insert(all.end(), r.latencies.begin(), r.latencies.end());
            floodPerSecond += r.floodSeconds > 0 ? double(r.floodTaps) / r.floodSeconds : 0;
            ++done;
        }
        // The maximum is guarded because max_element on an empty list returns the end iterator,
        // which must not be read; done guards the average against division by zero in the same
        // way.
        std::printf("  %-12s %10.2f %10.2f %10.2f %10zu %14.0f\n", qPrintable(rateText), percentile(all, 0.5),
            percentile(all, 0.99), all.empty() ? 0.0 : *std::max_element(all.begin(), all.end()), all.size(),
            done ? floodPerSecond / done : 0.0);
        const std::string key = "flood_" + rateText.toStdString();
        metric(key + "_p50_ms", percentile(all, 0.5));
        metric(key + "_p99_ms", percentile(all, 0.99));
        metric(key + "_sent_per_s", done ? floodPerSecond / done : 0.0);
        metric(key + "_samples", double(all.size()));
    }
}

// ---- 3. page ------------------------------------------------------------------------------

void pagePart(const QString &lang)
{
    std::printf("\npage: per-frame work while a race's messages arrive (offscreen, software renderer, %s)\n",
        qPrintable(lang));
    LocalizationManager::LoadLocalizedText(lang);
    TapFastEngine engine({ .count = 25, .hintPrice = 10, .seed = 9, .bots = {} });
    // The match state is filled before the page loads, so its bindings find a board, four players
    // and a hint price from the first frame. The engine serves only to supply the board.
    MatchState::instance().setNumbers(engine.numbers());
    MatchState::instance().setPlayerIDs(QList<int> { 1, 2, 3, 4 });
    MatchState::instance().setGamerTags(QList<QString> { "Nilou", "Bot Arash", "Bot Sara", "Bot Kian" });
    MatchState::instance().setPosition(0);
    MatchState::instance().setPowerUpPrice(QMap<QString, int> { { QStringLiteral("TF_HINT"), 10 } });
    bench::BenchPipeline pipeline;

    // A race as seat 0 hears it: everyone's progress, a few resets, the hint.
    QList<QByteArray> messages;
    int my = 0, other = 0;
    for (int i = 0; i < 60; ++i) {
        TF_Data d;
        // True for i = 16, 33 and 50, which gives three resets. Between them odd steps advance
        // seat 0 and even steps the rival, so seat 0 climbs to 32 before each reset while the
        // rival keeps rising.
        if (i % 17 == 16) {
            d.gameRequest = Codes::GAME_REQUEST_TF_RESET_PROGRESS;
            my = 0;
        } else {
            d.gameRequest = Codes::GAME_REQUEST_TF_UPDATE_PROGRESS;
            (i % 2 ? my : other) += 4;
            Progresses &p = d.progresses.emplace();
            // Values stop at 96, which is 24 numbers found, so no message shows a finished race.
            // The rival would otherwise reach 112 by the end.
            p.myValue = qMin(my, 96);
            p.mvpValue = qMin(qMax(my, other), 96);
            // Seat 0 leads on a tie: after the first two messages both stand at 4 and the position
            // is 0.
            p.mvpPosition = other > my ? 2 : 0;
        }
        messages.append(*JsonHelper::GetUtf8(d));
    }
    TF_Data granted;
    granted.gameRequest = Codes::GAME_REQUEST_TF_HINT_POWERUP;
    granted.response = Codes::RESPONSE_OK;
    messages.insert(30, *JsonHelper::GetUtf8(granted));

    bench::PageRun run;
    if (!run.load(QStringLiteral("qrc:/qt/qml/Lumeno/Games/TapFast/qml/TapFastPage.qml")))
        return;
    int next = 0;
    // One message every six frames: 61 messages take 366 frames, and 180 more let animations
    // started by the last ones play out, 546 in all.
    for (int frame = 0; frame < int(messages.size()) * 6 + 180; ++frame) {
        run.frame([&] {
            if (frame % 6 == 0 && next < messages.size())
                pipeline.deliver(messages[next++]);
        });
    }
    run.report(messages.size());
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication, which picks its platform plugin when it is constructed.
    bench::useOffscreenSoftware();
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({ "part", "engine, server, page or all.", "PART", "all" });
    args.addOption({ "flood-rates", "Wrong taps a second from the flooding player; max: as fast as it can.",
        "LIST", "0,500,5000,max" });
    args.addOption({ "matches", "Races per flood rate.", "N", "4" });
    args.addOption({ "tap-cap", "The engine's taps per second and player (0: none).", "N", "40" });
    args.addOption({ "lang", "Interface language of the page part (EN or FA).", "LANG", "EN" });
    args.process(app);
    const QString part = args.value("part");
    if (part == QLatin1String("all") || part == QLatin1String("engine"))
        enginePart();
    // At least one race is run for each rate, even if the option is 0 or not a number. A tap cap
    // that is not a number becomes 0, which means no cap.
    if (part == QLatin1String("all") || part == QLatin1String("server"))
        serverPart(args.value("flood-rates").split(QLatin1Char(',')), qMax(1, args.value("matches").toInt()),
            args.value("tap-cap").toInt());
    if (part == QLatin1String("all") || part == QLatin1String("page"))
        pagePart(args.value("lang"));
    return 0;
}

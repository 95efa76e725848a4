// Measures, in one run: what one answer costs the engine (judging, the progress for every
// player and the next question, encoded), what one player's match settings cost to write and
// how large they are, and the page controller's work per frame while the four lanes race with
// progress messages, resets and question messages arriving as in a match.

#include "../common/Metrics.h"
#include "../common/Percentile.h"
#include "BattleBrainsEngine.h"
#include "games/battle_brains/BattleBrains.h"
#include "../common/PageBench.h"
#include "protocol/DataClass.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/BB_Data.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace lumeno;
using namespace lumeno::server;

namespace {

// Stands in for the match's host with four human seats. Messages are counted instead of sent, and
// timers, bot moves and the finish are dropped, so the engine advances only through the calls the
// benchmark makes itself.
class CountingContext : public MatchContext
{
public:
    qint64 now = 0;
    qint64 bytes = 0;
    std::mt19937 rng { 9 };
    int seatCount() const override { return 4; }
    bool isBot(int) const override { return false; }
    int playerId(int seat) const override { return seat + 1; }
    QString gamerTag(int) const override { return QStringLiteral("p"); }
    void sendTo(int, const QByteArray &body) override { bytes += body.size(); }
    // Counted once per seat, so a broadcast weighs the same as four separate sendTo calls.
    void broadcast(const QByteArray &body) override { bytes += 4 * body.size(); }
    void startTimer(int, int) override { }
    void cancelTimer(int) override { }
    void scheduleBotMove(int, int) override { }
    void finish(int) override { }
    // A bound of 0 is answered with 0, since a modulo by zero is undefined. The fixed seed of rng
    // gives each run the same draws.
    quint32 random(quint32 bound) override { return bound ? rng() % bound : 0; }
    qint64 nowMs() const override { return now; }
};

QByteArray tap(int answer)
{
    BB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_BB_TAP_NUMBER;
    d.question.emplace().answer = answer;
    return *JsonHelper::GetUtf8(d);
}

// Drives one engine with 200000 taps from the four seats in turn and divides the elapsed time by
// that count. Building the taps lies inside the timed span, so their encoding is part of the
// figure.
void engineAnswers()
{
    const int answers = 200000;
    CountingContext ctx;
    BattleBrainsOptions o;
    o.seed = 3;
    o.step = 1; // long races, so nobody finishes during the run
    auto engine = std::make_unique<BattleBrainsEngine>(o);
    engine->start(ctx);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < answers; ++i) {
        const int seat = i % 4;
        // The clock is moved by hand: 200 ms per tap, so 800 ms pass between two taps of the same
        // seat.
        ctx.now += 200;
        // The tap is encoded from p before onPlayerMessage runs, so the reference is read while it
        // still shows the question being answered. Every 17th tap is wrong, and as 17 mod 4 is 1
        // the wrong ones go round the seats: taps 0, 17, 34 and 51 fall on seats 0, 1, 2 and 3.
        const auto &p = engine->current(seat);
        // Mostly right, now and then wrong: some resets on the way.
        engine->onPlayerMessage(ctx, seat, tap(i % 17 == 0 ? p.wrong : p.right));
        // A finished race is replaced by a fresh engine with the same options, so the remaining
        // taps still meet a running match. The context stays, and with it the clock and the byte
        // count.
        if (engine->rules().finished()) {
            engine = std::make_unique<BattleBrainsEngine>(o);
            engine->start(ctx);
        }
    }
    const double ns = double(t.nsecsElapsed()) / answers;
    std::printf("engine: %.2f us per answer (judged, progress to 4 players, next question), %.0f bytes out "
                "per answer\n",
        ns / 1000.0, double(ctx.bytes) / answers);
}

void settings()
{
    BattleBrainsEngine engine;
    for (const char *language : { "EN", "FA" }) {
        const int runs = 2000;
        qint64 size = 0;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < runs; ++i) {
            // Made anew in each run, so the settings are filled from empty and not over the
            // previous run's.
            DataClass msg;
            engine.fillSeatSettings(msg.gameSettings.emplace(), 0, QString::fromLatin1(language));
            size = JsonHelper::GetUtf8(msg)->size();
        }
        std::printf("settings (%s): %d questions, %lld bytes, %.1f us to write one player's\n", language,
            int(engine.problems().size()), size, double(t.nsecsElapsed()) / runs / 1000.0);
    }
}

// Plays a made-up race of 7200 frames, two minutes at 60 per second, into the page's controller
// without waiting for real time. MatchState is shared, so tags, position and questions are set
// before the page is constructed.
void pageFrames()
{
    LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
    bench::BenchPipeline pipeline;
    MatchState::instance().setGamerTags(QList<QString> { "a", "b", "c", "d" });
    MatchState::instance().setPosition(0);
    BattleBrainsEngine engine;
    GameSettings gs;
    engine.fillSeatSettings(gs, 0, QStringLiteral("EN"));
    MatchState::instance().setQuestions(gs.questions);
    BattleBrains page;
    for (int lane = 0; lane < 4; ++lane)
        page.setLaneGeometry(lane, 2, 0, 280, 40);

    // A recorded race: every frame one lane may move on, fall back, or get a question.
    std::mt19937 rng(4);
    int progress[4] = { 0, 0, 0, 0 };
    std::vector<double> frameUs;
    const int frames = 60 * 120;
    QElapsedTimer t;
    for (int f = 0; f < frames; ++f) {
        t.start();
        // A message arrives on every 8th frame, 900 in all. The frames between them carry only the
        // clock's step, which is why the mean and the p99 can lie far apart.
        if (f % 8 == 0) {
            const int seat = int(rng() % 4);
            // One update in twelve drops the lane to 0; the others add 5, so a lane needs twenty
            // of them to reach 100.
            progress[seat] = rng() % 12 == 0 ? 0 : qMin(100, progress[seat] + 5);
            BB_Data d;
            d.gameRequest = Codes::GAME_REQUEST_BB_UPDATE_PROGRESS;
            d.progresses.emplace().index = seat;
            d.progresses->value = progress[seat];
            pipeline.deliver(*JsonHelper::GetUtf8(d));
            // Seat 0 is the local player, as set by setPosition(0) above, so its progress comes
            // together with a next question.
            if (seat == 0) {
                BB_Data q;
                q.gameRequest = Codes::GAME_REQUEST_BB_SET_QUESTION;
                q.question.emplace().index = f % 100;
                q.response = 1;
                pipeline.deliver(*JsonHelper::GetUtf8(q));
            }
            // Reset only after the message with 100 has been delivered, so the page sees the full
            // lane before it starts over.
            if (progress[seat] == 100)
                progress[seat] = 0;
        }
        // Advances whatever runs on the shared frame clock by one 60th of a second, inside the
        // timed span, so a frame's figure holds both the message handling and the animation step.
        FrameClock::instance().step(1.0 / 60.0);
        frameUs.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    double sum = 0;
    for (double v : frameUs)
        sum += v;
    std::printf("page: %d frames, per-frame work mean %.2f us, p99 %.2f us, max %.2f us\n", frames,
        sum / frames, percentile(frameUs, 0.99), percentile(frameUs, 1.0));
    // The controller alone, without a scene: its own figures, not a page's frame.
    std::vector<double> ms;
    for (double us : frameUs)
        ms.push_back(us / 1000.0);
    // The samples were taken in microseconds; the metrics are in milliseconds, hence the converted
    // copy.
    metric("controller_frames", frames);
    metric("controller_work_p50_ms", percentile(ms, 0.5));
    metric("controller_work_p99_ms", percentile(ms, 0.99));
    metric("controller_work_max_ms", percentile(ms, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    engineAnswers();
    settings();
    pageFrames();
    return 0;
}

// Four bots play seeded Mensch matches on the server engine in virtual time: the CPU one match
// costs and how long it lasts on the server's default timings. One of them, recorded with the
// time of every message, is then played into the page on an offscreen window with the software
// renderer at 60 frames a second, and the main thread's per-frame work and the rendered frame
// time are reported.

#include "../common/PageBench.h"
#include "MenschEngine.h"
#include "games/mensch/MenschEventManager.h"
#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/MenschClass.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <map>

// The QML modules are linked statically, so each plugin class has to be referenced here or the
// linker may drop it, and loading the page from qrc would then fail on its imports.
Q_IMPORT_QML_PLUGIN(Lumeno_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_MatchPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Games_MenschPlugin)

using namespace lumeno;
using namespace lumeno::server;
using namespace lumeno::bench;

namespace {

// Four bots on a virtual clock; every broadcast is kept with its time.
class BotMatch : public MatchContext
{
public:
    MenschEngine engine;
    // Virtual milliseconds. It moves only when play() jumps to the next event, so a long match
    // costs no waiting.
    qint64 now = 0;
    quint32 seed;
    // Negative while the match is running; play() loops until finish() stores a seat.
    int winner = -1;
    QList<QPair<qint64, QByteArray>> messages;

    explicit BotMatch(quint32 s)
        : seed(s)
    {
    }
    int seatCount() const override { return 4; }
    bool isBot(int) const override { return true; }
    int playerId(int seat) const override { return 10 + seat; }
    QString gamerTag(int seat) const override { return QStringLiteral("bot%1").arg(seat); }
    // Messages to a single seat are dropped, so the recording holds broadcasts only.
    void sendTo(int, const QByteArray &) override { }
    void broadcast(const QByteArray &body) override { messages.append({ now, body }); }
    // One deadline per id: starting a timer that is already running replaces its deadline.
    void startTimer(int id, int ms) override { timers[id] = now + ms; }
    void cancelTimer(int id) override { timers.erase(id); }
    // A multimap, since several bot moves may fall due at the same millisecond. A negative delay
    // counts as zero.
    void scheduleBotMove(int seat, int ms) override { bots.insert({ now + qMax(0, ms), seat }); }
    void finish(int w) override { winner = w; }
    // A linear congruential generator that wraps at 32 bits, so a seed always gives the same
    // match. The upper 16 bits are used because the low ones repeat quickly. From seed 1000 the
    // state becomes 4003629569, its upper half is 61090, and random(6) returns 4. A bound of 0
    // returns 0 but still advances the state.
    quint32 random(quint32 bound) override
    {
        seed = seed * 1103515245u + 12345u;
        return bound ? (seed >> 16) % bound : 0;
    }
    qint64 nowMs() const override { return now; }

    void play()
    {
        engine.start(*this);
        while (winner < 0) {
            // The map is ordered by id, not by deadline, so the earliest timer has to be searched
            // for. On equal deadlines the lowest id wins.
            auto timer = std::min_element(timers.begin(), timers.end(),
                [](const auto &a, const auto &b) { return a.second < b.second; });
            // The comparison is strict, so a timer and a bot move due at the same moment run timer
            // first.
            const bool botFirst
                = !bots.empty() && (timer == timers.end() || bots.begin()->first < timer->second);
            if (botFirst) {
                now = bots.begin()->first;
                const int seat = bots.begin()->second;
                bots.erase(bots.begin());
                engine.botMove(*this, seat);
            } else if (timer != timers.end()) {
                now = timer->second;
                const int id = timer->first;
                // Removed before the call, because the engine may start the same id again inside
                // onTimer() and erasing afterwards would lose that new deadline.
                timers.erase(timer);
                engine.onTimer(*this, id);
            } else {
                // Nothing is pending, so time cannot advance; the match ends here with winner
                // still -1.
                return;
            }
        }
    }

private:
    std::map<int, qint64> timers;
    std::multimap<qint64, int> bots;
};

void setUpPage()
{
    // The ids equal BotMatch::playerId() for seats 0 to 3, so the recorded messages fit the page's
    // players, and position 0 makes the first bot's seat the local one.
    MatchState::instance().setPlayerIDs(QList<int> { 10, 11, 12, 13 });
    MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("Nilou"), QStringLiteral("Bot Arash"),
        QStringLiteral("Bot Shirin"), QStringLiteral("Bot Kaveh") });
    MatchState::instance().setPosition(0);
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the application object, which picks the platform plugin when it is constructed.
    useOffscreenSoftware();
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({ "matches", "Seeded bot matches on the engine.", "N", "200" });
    args.addOption({ "grab-every", "Grab the window every N frames.", "N", "5" });
    args.addOption({ "shots", "Save screenshots into DIR.", "DIR" });
    args.addOption({ "lang", "Interface language (EN or FA).", "LANG", "EN" });
    args.process(app);
    // Text that is not a number reads as 0 and is raised to 1, so the result vectors are never
    // empty when their maximum is dereferenced below.
    const int matches = qMax(1, args.value("matches").toInt());
    // At least 1, since it is the divisor of the frame count in the replay loop.
    const int grabEvery = qMax(1, args.value("grab-every").toInt());
    const QString shots = args.value("shots");

    // The engine.
    std::vector<double> cpu, length, rolls, passes;
    QList<QPair<qint64, QByteArray>> recorded;
    for (int i = 0; i < matches; ++i) {
        // Match i always has seed 1000 + i, so the recorded first match is the same whatever the
        // number of matches.
        BotMatch m(quint32(1000 + i));
        QElapsedTimer t;
        t.start();
        m.play();
        cpu.push_back(double(t.nsecsElapsed()) / 1e6);
        length.push_back(double(m.now) / 1000.0);
        int rolled = 0;
        int passed = 0; // rolls with no pawn to move
        for (const auto &[at, body] : m.messages) {
            const auto d = JsonHelper::GetObject<MenschClass>(body);
            if (!d || d->gameRequest != Codes::GAME_REQUEST_MCH_ROLL_DICE)
                continue;
            ++rolled;
            // A missing list and an empty one both count as a roll without a move.
            passed += !d->movablePawns || d->movablePawns->isEmpty() ? 1 : 0;
        }
        rolls.push_back(rolled);
        passes.push_back(passed);
        if (i == 0)
            recorded = m.messages;
    }
    std::printf("engine, %d four-bot matches: CPU per match p50 %.2f ms, max %.2f ms\n", matches,
        percentile(cpu, 0.5), *std::max_element(cpu.begin(), cpu.end()));
    std::printf("match length on the default timings: p50 %.0f s, p90 %.0f s, max %.0f s\n",
        percentile(length, 0.5), percentile(length, 0.9), *std::max_element(length.begin(), length.end()));
    std::printf("rolls per match: p50 %.0f, p90 %.0f; of them without a pawn to move: p50 %.0f\n",
        percentile(rolls, 0.5), percentile(rolls, 0.9), percentile(passes, 0.5));
    metric("match_p50_s", percentile(length, 0.5));
    metric("match_p90_s", percentile(length, 0.9));

    // The page.
    LocalizationManager::LoadLocalizedText(args.value("lang"));
    setUpPage();
    BenchPipeline pipeline;
    PageRun run;
    if (!run.load(QStringLiteral("qrc:/qt/qml/Lumeno/Games/Mensch/qml/MenschPage.qml")))
        return 1;
    QQuickView &view = run.view;
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    int next = 0;
    qint64 frame = 0;
    bool midShot = false;
    bool glowShot = false;
    const MenschEventManager *page = view.rootObject()->findChild<MenschEventManager *>();
    // The replay runs two seconds beyond the last message.
    const qint64 end = recorded.isEmpty() ? 0 : recorded.last().first + 2000;
    while (frame * 1000 / 60 < end) {
        // Computed from the frame number instead of adding 16 ms each time, so rounding does not
        // build up: frames 1, 2 and 3 fall at 16, 33 and 50 ms.
        const qint64 nowMs = frame * 1000 / 60;
        const QImage img = run.frame(
            [&] {
                // Delivers everything that has fallen due, in recorded order. A message at 20 ms
                // waits for frame 2, and several may arrive in one frame.
                while (next < recorded.size() && recorded[next].first <= nowMs)
                    pipeline.deliver(recorded[next++].second);
            },
            frame % grabEvery == 0);
        // Only grabbed frames have an image, so this takes the first grab after half of the
        // messages were delivered.
        if (!img.isNull() && !shots.isEmpty() && !midShot && next >= recorded.size() / 2) {
            img.save(QDir(shots).filePath(QStringLiteral("mensch_mid.png")));
            midShot = true;
        }
        // Looks every tenth frame, about every 167 ms, until one shot is taken.
        if (!shots.isEmpty() && !glowShot && page && frame % 10 == 0) {
            // The first time the local player may pick a pawn.
            for (int i = 0; i < 3 && !glowShot; ++i) {
                if (page->pawnGlows(i)) {
                    run.shot(shots, QStringLiteral("mensch_glow"));
                    glowShot = true;
                }
            }
        }
        ++frame;
    }
    run.report(recorded.size());
    return 0;
}

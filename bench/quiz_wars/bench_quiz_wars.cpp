// Quiz Wars figures: how long the shipped bank takes to read and check, what one whole match of
// ten questions with four bots costs the engine, and the page's main-thread work per frame and
// rendered frame time while a scripted match plays (options, text, four avatars flying to their
// spots and moving, results), on an offscreen window with the software renderer.

#include "../common/PageBench.h"
#include "QuestionBank.h"
#include "QuizWarsEngine.h"
#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/QW_Data.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Produces three independent sets of figures: loading the question bank, running whole matches on
// the engine, and drawing the page. Recorder is the engine's surroundings in the last two; it
// queues timers and bot moves, and playMatch drains those queues while moving a virtual clock
// forward. What seat 0 hears is kept with its time, so the same class serves to count messages in
// the engine part and to feed the page afterwards. The page part has its own recording with fixed
// seeds, and setUpPage must come before loading the page so that g_listener can be filled.
Q_IMPORT_QML_PLUGIN(Lumeno_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_MatchPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Games_QuizWarsPlugin)

using namespace lumeno;
using namespace lumeno::server;
using namespace lumeno::bench;

namespace {

// Records what seat 0 hears; runs timers and bot moves as soon as they are asked for.
class Recorder : public MatchContext
{
public:
    QList<bool> bots = { true, true, true, true };
    // In the order they were started, which is also the order in which playMatch fires them; the
    // length plays no part in choosing the next.
    QList<QPair<int, int>> timers; // id, ms
    QList<int> moves;
    QList<QPair<qint64, QByteArray>> heard; // when, what
    // -99 marks a match still running, so any other value given to finish(), including -1, ends
    // it.
    int winner = -99;
    qint64 now = 0;
    quint32 seed = 9;
    int seatCount() const override { return 4; }
    bool isBot(int seat) const override { return bots.value(seat); }
    int playerId(int seat) const override { return 100 + seat; }
    QString gamerTag(int seat) const override { return QStringLiteral("p%1").arg(seat); }
    void sendTo(int seat, const QByteArray &body) override
    {
        // Together with broadcast this is everything one player receives; messages to the other
        // three seats are dropped.
        if (seat == 0)
            heard.append({ now, body });
    }
    void broadcast(const QByteArray &body) override { heard.append({ now, body }); }
    void startTimer(int id, int ms) override
    {
        // Restarting an id removes the old entry and puts the new one at the back, so an id is
        // queued at most once.
        cancelTimer(id);
        timers.append({ id, ms });
    }
    void cancelTimer(int id) override
    {
        timers.erase(
            std::remove_if(timers.begin(), timers.end(), [id](const auto &t) { return t.first == id; }),
            timers.end());
    }
    // The requested delay is ignored; playMatch uses its own fixed step for each move.
    void scheduleBotMove(int seat, int) override { moves.append(seat); }
    void finish(int seat) override { winner = seat; }
    quint32 random(quint32 bound) override
    {
        seed = seed * 1664525u + 1013904223u;
        // Seed 9 first becomes 1028884948, shifted to 4019081, so a bound of 4 gives 1. A bound of
        // zero returns 0.
        return bound ? (seed >> 8) % bound : 0;
    }
    qint64 nowMs() const override { return now; }
};

// One match to its end; returns the number of messages seat 0 heard.
int playMatch(Recorder &ctx, QuizWarsEngine &engine)
{
    engine.start(ctx);
    while (ctx.winner == -99) {
        // Queued moves run before any timer, including moves that a bot's turn adds. Each costs
        // 400 ms of virtual time, so three moves followed by a 5000 ms timer advance now by 6200.
        while (!ctx.moves.isEmpty()) {
            ctx.now += 400;
            engine.botMove(ctx, ctx.moves.takeFirst());
        }
        // Neither a move nor a timer is left, so nothing could wake the engine again and the loop
        // must end without a result.
        if (ctx.timers.isEmpty())
            break;
        // Taken off the list before the call, so the engine can start the same id again from
        // onTimer. The timer's full length is added to now, whatever time the moves have already
        // used.
        const auto [id, ms] = ctx.timers.takeFirst();
        ctx.now += ms;
        engine.onTimer(ctx, id);
    }
    return int(ctx.heard.size());
}

void setUpPage()
{
    MatchState::instance().setPlayerIDs(QList<int> { 11, 12, 13, 14 });
    MatchState::instance().setGamerTags(QList<QString> { "Nilou", "Bot Arash", "Bot Mina", "Bot Sam" });
    MatchState::instance().setPosition(0);
    MatchState::instance().setPowerUpPrice(QMap<QString, int> { { QuizWarsEngine::kRemovePriceKey, 10 } });
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenSoftware();
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({ "shots", "Save screenshots into DIR.", "DIR" });
    args.addOption({ "lang", "Interface language (EN or FA).", "LANG", "EN" });
    args.addOption({ "matches", "Engine matches to time.", "N", "2000" });
    args.process(app);
    const QString shots = args.value("shots");
    if (!shots.isEmpty())
        QDir().mkpath(shots);

    // The bank: read both files and check them, as the server does once.
    QElapsedTimer t;
    std::vector<double> loads;
    int questions = 0;
    for (int i = 0; i < 20; ++i) {
        t.start();
        QuestionBank bank;
        bank.loadFile(QStringLiteral(":/lumeno/server/questions/quiz_wars_en.json"));
        bank.loadFile(QStringLiteral(":/lumeno/server/questions/quiz_wars_fa.json"));
        const QStringList problems = bank.problems();
        loads.push_back(double(t.nsecsElapsed()) / 1e6);
        questions = bank.size(QStringLiteral("EN")) + bank.size(QStringLiteral("FA"));
        if (!problems.isEmpty())
            std::printf("bank problems: %lld\n", (long long)problems.size());
    }
    QuestionBank::builtIn(); // makes the resource known before the timed reads
    std::printf("bank: %d questions read and checked in p50 %.3f ms\n", questions, percentile(loads, 0.5));

    // The engine: whole matches of ten questions, four bots, every message encoded.
    const int matches = qMax(1, args.value("matches").toInt());
    t.start();
    qint64 heard = 0;
    for (int m = 0; m < matches; ++m) {
        Recorder ctx;
        ctx.bots = { false, true, true, true };
        ctx.seed = quint32(m + 1);
        QuizWarsEngine engine({ .questions = 10, .seed = quint32(m + 1), .bank = nullptr, .bots = {} });
        heard += playMatch(ctx, engine);
    }
    const double perMatchUs = double(t.nsecsElapsed()) / 1e3 / matches;
    std::printf(
        "engine: %d matches of 10 questions, %.1f us per match (%.1f us per question), %.1f messages to a "
        "player per match\n",
        matches, perMatchUs, perMatchUs / 10, double(heard) / matches);

    // The page: one recorded match played into it in real frame time.
    LocalizationManager::LoadLocalizedText(args.value("lang"));
    SharedData::UserData::Language = args.value("lang");
    setUpPage();
    BenchPipeline pipeline;
    Recorder ctx;
    ctx.bots = { false, true, true, true };
    QuizWarsEngine engine({ .questions = 10, .seed = 5, .bank = nullptr, .bots = {} });
    playMatch(ctx, engine);

    PageRun run;
    if (!run.load(QStringLiteral("qrc:/qt/qml/Lumeno/Games/QuizWars/qml/QuizWarsPage.qml"), 660))
        return 1;
    qint64 pageMs = 0;
    int next = 0;
    int frame = 0;
    const qint64 end = ctx.heard.isEmpty() ? 0 : ctx.heard.last().first + 2000;
    bool midShot = false;
    while (pageMs < end) {
        const QImage img = run.frame([&] {
            while (next < ctx.heard.size() && ctx.heard[next].first <= pageMs)
                pipeline.deliver(ctx.heard[next++].second);
        });
        if (!midShot && next > ctx.heard.size() / 2 && !shots.isEmpty()) {
            img.save(QDir(shots).filePath(QStringLiteral("quizwars_mid.png")));
            midShot = true;
        }
        pageMs = qint64(++frame * 1000.0 / 60.0);
    }
    run.shot(shots, QStringLiteral("quizwars_end"));
    run.report(next);
    return 0;
}

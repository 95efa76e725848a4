// Plays a Connect Four match between two of the server's bots into the page on an offscreen
// window with the software renderer, one message every few frames so each disc falls before
// the next, and reports the main thread's per-frame work and the rendered frame time.

#include "../common/PageBench.h"
#include "ConnectFourEngine.h"
#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

// The whole match is played before the page loads: recordMatch() runs the engine against a
// Recorder, whose queue feeds the bots' moves back to it, and main() then replays the recorded
// bodies through BenchPipeline to the page's listener. The engine's own cost therefore stays out
// of the frame figures. Language, match state and pipeline are set up ahead of the page, so they
// are in place while it loads.
Q_IMPORT_QML_PLUGIN(Lumeno_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_MatchPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Games_ConnectFourPlugin)

using namespace lumeno;
using namespace lumeno::server;
using namespace lumeno::bench;

namespace {

// Both seats are bots for the engine; what seat 0 would hear is recorded.
class Recorder : public MatchContext
{
public:
    QList<QByteArray> heard;
    QList<int> asked;
    quint32 seed = 9;
    int seatCount() const override { return 2; }
    bool isBot(int) const override { return true; }
    int playerId(int seat) const override { return 11 + seat; }
    QString gamerTag(int seat) const override { return QStringLiteral("bot%1").arg(seat); }
    void sendTo(int seat, const QByteArray &body) override
    {
        // Bodies for seat 1 are dropped and a broadcast is kept once, so the list is one client's
        // stream in sending order.
        if (seat == 0)
            heard.append(body);
    }
    void broadcast(const QByteArray &body) override { heard.append(body); }
    void startTimer(int, int) override { }
    void cancelTimer(int) override { }
    // The move is queued, not played, because the engine is still inside the call that asks;
    // recordMatch() plays it after that call returns.
    void scheduleBotMove(int seat, int) override { asked.append(seat); }
    void finish(int) override { }
    quint32 random(quint32 bound) override
    {
        // The arithmetic wraps at 32 bits and the seed is fixed, so each run draws the same
        // sequence. From seed 9 the first step gives 1028884948, shifted right by 8 that is
        // 4019081, and random(7) returns 3.
        seed = seed * 1664525u + 1013904223u;
        return bound ? (seed >> 8) % bound : 0;
    }
    qint64 nowMs() const override { return 1'700'000'000'000; }
};

QList<QByteArray> recordMatch()
{
    Recorder r;
    ConnectFourEngine engine;
    engine.start(r);
    while (!engine.over() && !r.asked.isEmpty())
        engine.botMove(r, r.asked.takeFirst());
    return r.heard;
}

void setUpMatch()
{
    // The IDs agree with Recorder::playerId(), 11 + seat, and position 0 with the seat whose
    // messages are recorded.
    MatchState::instance().setPlayerIDs(QList<int> { 11, 12 });
    MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("Nilou"), QStringLiteral("Bot Arash") });
    MatchState::instance().setPosition(0);
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenSoftware();
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({ "shots", "Save screenshots into DIR.", "DIR" });
    args.addOption({ "lang", "Interface language (EN or FA).", "LANG", "EN" });
    args.addOption({ "frames-per-message", "Frames between two messages.", "N", "8" });
    args.process(app);
    const QString shots = args.value("shots");
    // Text that is no number converts to 0; the minimum of 1 keeps frame % every from dividing by
    // zero.
    const int every = qMax(1, args.value("frames-per-message").toInt());
    if (!shots.isEmpty())
        QDir().mkpath(shots);

    LocalizationManager::LoadLocalizedText(args.value("lang"));
    setUpMatch();
    // Declared before run, so it is destroyed after the view and the services outlive the page.
    BenchPipeline pipeline;
    const QList<QByteArray> messages = recordMatch();

    PageRun run;
    if (!run.load(QStringLiteral("qrc:/qt/qml/Lumeno/Games/ConnectFour/qml/ConnectFourPage.qml")))
        return 1;
    FrameClock &clock = FrameClock::instance();
    for (int i = 0; i < 10; ++i)
        clock.step(1.0 / 60);
    run.shot(shots, QStringLiteral("c4_start"));

    int next = 0;
    const int total = int(messages.size()) * every + 120;
    for (int frame = 0; frame < total; ++frame) {
        run.frame([&] {
            if (frame % every == 0 && next < messages.size())
                pipeline.deliver(messages[next++]);
        });
        // With 8 frames per message the picture is taken 4 frames after the middle message went
        // in, while next still holds that count.
        if (next == int(messages.size()) / 2 && frame % every == every / 2)
            run.shot(shots, QStringLiteral("c4_mid"));
    }
    run.shot(shots, QStringLiteral("c4_end"));
    run.report(messages.size());
    return 0;
}

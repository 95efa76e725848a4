// Plays a recorded Dots and Boxes match (both seats played by the server's bot) into the
// playground page on an offscreen window with the software renderer, one message every few
// frames, and reports the main thread's per-frame work and the rendered frame time.

#include "../common/PageBench.h"
#include "DotsAndBoxesBot.h"
#include "DotsAndBoxesRules.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/DB_Data.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

// Builds the message stream by hand from the rules and the bot, then replays it frame by frame
// through BenchPipeline into the page. recordMatch() finishes before the page loads, so choosing
// moves costs nothing in the figures. MatchState has to describe the same match as the recording,
// in board size and in the seat the page plays. When a screenshot folder is given, main() goes on
// after the timed loop to the chat, the lobby and the result dialog, all driven by stepping the
// frame clock directly.
Q_IMPORT_QML_PLUGIN(Lumeno_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_MatchPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Games_DotsAndBoxesPlugin)

using namespace lumeno;
using namespace lumeno::server;
using namespace lumeno::bench;

namespace {

QList<QByteArray> recordMatch(qint64 now)
{
    QList<QByteArray> out;
    // The size has to equal the one setUpMatch() gives to setGameDimension(), or the recorded rows
    // and columns would not fit the page's board.
    DotsAndBoxesRules rules(9);
    quint32 seed = 5;
    auto random = [&seed](quint32 bound) {
        // The seed is captured by reference, so the sequence runs on from call to call and is the
        // same in each run. From seed 5 the first step gives 1022226848, shifted right by 8 that
        // is 3993073, and a bound of 9 yields 7. The bound must not be 0, as it is the divisor.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    auto put = [&out](const DB_Data &d) { out.append(*JsonHelper::GetUtf8(d)); };
    DB_Data chat;
    chat.message = QStringLiteral("Good luck!");
    // The page sits at position 0, so this line comes from the opponent.
    chat.position = 1;
    put(chat);
    while (!rules.finished()) {
        DB_Data turn;
        turn.gameRequest = Codes::GAME_REQUEST_GB_CHANGE_TURN;
        turn.currentTurn = rules.currentTurn();
        put(turn);
        DB_Data timer;
        timer.gameRequest = Codes::GAME_REQUEST_GB_SET_TIMER;
        // now is read once, before the recording, so all turns carry the same finish time, 20
        // seconds after that moment.
        timer.finishTime = now + 20000;
        put(timer);
        // Taken before fillLine(), which can pass the turn on; the line and the boxes must both
        // carry the seat that drew.
        const int seat = rules.currentTurn();
        const Cell c = DotsAndBoxesBot::chooseLine(rules, random);
        const auto move = rules.fillLine(seat, c.row, c.column);
        DB_Data line;
        line.gameRequest = Codes::GAME_REQUEST_DB_FILL_LINE;
        line.fillRow = c.row;
        line.fillColumn = c.column;
        line.fillWith = seat;
        put(line);
        // A line that closes no box adds no fourth message, so a turn is three messages long or
        // four.
        if (!move.boxes.isEmpty()) {
            DB_Data blocks;
            blocks.request = Codes::GAME_REQUEST_DB_FILL_BLOCKS;
            blocks.fillWith = seat;
            QList<Point> pts;
            for (const Cell &b : move.boxes)
                pts.append({ b.row, b.column });
            blocks.fillPoints = pts;
            put(blocks);
        }
    }
    return out;
}

void setUpMatch()
{
    MatchState::instance().setPlayerIDs(QList<int> { 11, 12 });
    MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("Nilou"), QStringLiteral("Bot Arash") });
    MatchState::instance().setPosition(0);
    MatchState::instance().setGameDimension(9);
    MatchState::instance().setLobbyName(QStringLiteral("DotsAndBoxes #3"));
    MatchState::instance().setPowerUpPrice(QMap<QString, int> { { QStringLiteral("Bomb"), 10 } });
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenSoftware();
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({ "shots", "Save screenshots into DIR.", "DIR" });
    args.addOption({ "lang", "Interface language (EN or FA).", "LANG", "EN" });
    args.addOption({ "frames-per-message", "Frames between two messages.", "N", "6" });
    args.process(app);
    const QString shots = args.value("shots");
    // A value of 0, a negative one or text that is no number becomes 1, which keeps the modulo in
    // the loop valid.
    const int every = qMax(1, args.value("frames-per-message").toInt());
    if (!shots.isEmpty())
        QDir().mkpath(shots);

    LocalizationManager::LoadLocalizedText(args.value("lang"));
    setUpMatch();
    BenchPipeline pipeline;
    const QList<QByteArray> messages = recordMatch(Clock::instance().epochMs());

    PageRun run;
    if (!run.load(QStringLiteral("qrc:/qt/qml/Lumeno/Games/DotsAndBoxes/qml/DotsAndBoxesPage.qml")))
        return 1;
    QQuickView &view = run.view;
    view.rootObject()->setProperty("LayoutMirroring.enabled", false);
    FrameClock &clock = FrameClock::instance();
    // These steps bypass run.frame(), so the page's first moments are not in the figures.
    for (int i = 0; i < 10; ++i)
        clock.step(1.0 / 60);
    run.shot(shots, QStringLiteral("board_start"));

    int next = 0;
    // The 120 extra frames, two seconds of frame clock, let the last message play out. With 100
    // messages at 6 frames each that makes 720 frames, the last delivery falling on frame 594.
    const int total = int(messages.size()) * every + 120;
    for (int frame = 0; frame < total; ++frame) {
        run.frame([&] {
            if (frame % every == 0 && next < messages.size())
                pipeline.deliver(messages[next++]);
        });
        // Tested after the frame has run, so the picture shows the page just as the middle message
        // has arrived. shot() renders the window again, outside the timed part.
        if (next == int(messages.size()) / 2 && frame % every == 0)
            run.shot(shots, QStringLiteral("board_mid"));
    }
    run.shot(shots, QStringLiteral("board_end"));
    // From here on nothing is timed or counted, so asking for screenshots leaves the reported
    // frame and message counts as they are.
    if (!shots.isEmpty()) {
        // The chat panel with the relayed line and an own reply.
        DB_Data reply;
        reply.message = QStringLiteral("Thanks, you too :)");
        reply.position = 0;
        pipeline.deliver(*JsonHelper::GetUtf8(reply));
        // Has to run before setSource() below, which replaces the root object that owns this
        // function.
        QMetaObject::invokeMethod(view.rootObject(), "openChatForShots");
        for (int i = 0; i < 5; ++i)
            clock.step(1.0 / 60);
        run.shot(shots, QStringLiteral("chat"));

        // The lobby with its result dialog.
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Lumeno/Match/qml/MatchMakingPage.qml")));
        DataClass settings;
        settings.account.reset();
        settings.request = Codes::REQUEST_SYNC_GAME_SETTINGS;
        // gs refers to the settings inside the message, so what is set through it is part of what
        // gets serialized further down.
        GameSettings &gs = settings.gameSettings.emplace();
        gs.playerIDs = QList<int> { 11, -1 };
        gs.gamerTags = QList<QString> { QStringLiteral("Nilou"), QString() };
        // The state is given the same open second seat, ID -1, as the message, so that both
        // describe a lobby still waiting.
        MatchState::instance().setPlayerIDs(QList<int> { 11, -1 });
        settings.loadingPercent = 50;
        settings.message = QStringLiteral("Looking for an opponent");
        pipeline.deliver(*JsonHelper::GetUtf8(settings));
        for (int i = 0; i < 90; ++i)
            clock.step(1.0 / 60);
        run.shot(shots, QStringLiteral("lobby"));
        // The second player is put back before the result is set, so the dialog is shown for a
        // full match; the 150 steps after it give it 2.5 seconds of frame clock.
        MatchState::instance().setPlayerIDs(QList<int> { 11, 12 });
        MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("Nilou"), QStringLiteral("Bot Arash") });
        MatchState::instance().setResult(0, 10, 20);
        for (int i = 0; i < 150; ++i)
            clock.step(1.0 / 60);
        run.shot(shots, QStringLiteral("result_dialog"));
    }
    run.report(messages.size());
    return 0;
}

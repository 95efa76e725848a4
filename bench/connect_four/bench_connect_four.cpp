// Plays a Connect Four match between two of the server's bots into the page on an offscreen
// window with the software renderer, one message every few frames so each disc falls before
// the next, and reports the main thread's per-frame work and the rendered frame time.

#include "../common/FrameMetrics.h"
#include "../common/Percentile.h"
#include "ConnectFourEngine.h"
#include "match/common/MatchServices.h"
#include "match/common/ScriptedMatchServices.h"
#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Lumeno_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_MatchPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Games_ConnectFourPlugin)

using namespace lumeno;
using namespace lumeno::server;

namespace {

MatchServices::Listener *g_listener = nullptr;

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
        if (seat == 0)
            heard.append(body);
    }
    void broadcast(const QByteArray &body) override { heard.append(body); }
    void startTimer(int, int) override { }
    void cancelTimer(int) override { }
    void scheduleBotMove(int seat, int) override { asked.append(seat); }
    void finish(int) override { }
    quint32 random(quint32 bound) override
    {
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
    MatchState::instance().setPlayerIDs(QList<int> { 11, 12 });
    MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("Nilou"), QStringLiteral("Bot Arash") });
    MatchState::instance().setPosition(0);
    // The pipeline is this run itself; nothing else answers.
    static ScriptedMatchServices services;
    services.onSetListener = [](MatchServices::Listener *l) { g_listener = l; };
    MatchServices::install(&services);
}

void shot(QQuickView &view, const QString &dir, const QString &name)
{
    if (!dir.isEmpty())
        view.grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({ "shots", "Save screenshots into DIR.", "DIR" });
    args.addOption({ "lang", "Interface language (EN or FA).", "LANG", "EN" });
    args.addOption({ "frames-per-message", "Frames between two messages.", "N", "8" });
    args.process(app);
    const QString shots = args.value("shots");
    const int every = qMax(1, args.value("frames-per-message").toInt());
    if (!shots.isEmpty())
        QDir().mkpath(shots);

    LocalizationManager::LoadLocalizedText(args.value("lang"));
    setUpMatch();
    const QList<QByteArray> messages = recordMatch();

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(360, 640);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Lumeno/Games/ConnectFour/qml/ConnectFourPage.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const auto &e : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    view.show();
    FrameClock &clock = FrameClock::instance();
    for (int i = 0; i < 10; ++i)
        clock.step(1.0 / 60);
    shot(view, shots, QStringLiteral("c4_start"));

    std::vector<double> work, render;
    QElapsedTimer t;
    int next = 0;
    int frame = 0;
    const int total = int(messages.size()) * every + 120;
    while (frame < total) {
        t.start();
        if (frame % every == 0 && next < messages.size())
            g_listener->OnMessageReceived(messages[next++]);
        clock.step(1.0 / 60);
        QCoreApplication::processEvents();
        work.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        const QImage img = view.grabWindow();
        render.push_back(double(t.nsecsElapsed()) / 1e6);
        if (next == int(messages.size()) / 2 && frame % every == every / 2)
            shot(view, shots, QStringLiteral("c4_mid"));
        ++frame;
    }
    shot(view, shots, QStringLiteral("c4_end"));
    std::printf("frames %zu, messages %lld\n", work.size(), (long long)messages.size());
    std::printf("main-thread work per frame: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(work, 0.5),
        percentile(work, 0.99), *std::max_element(work.begin(), work.end()));
    std::printf("rendered frame (software, grab): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
        percentile(render, 0.5), percentile(render, 0.99), *std::max_element(render.begin(), render.end()));
    frameMetrics(work, render);
    return 0;
}

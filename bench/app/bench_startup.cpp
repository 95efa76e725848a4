// Start-up to the main menu for a signed-in player with the server inside the app, the
// resident memory on the main menu, and the main thread's per-frame work there; then, for every
// game, the same figures on its match page while a match against the server's bots runs.
// Each start-up run is paired with a run of bench_empty_window, the peer: an empty Qt Quick
// window's first frame and its memory, timed the same way from main(). The main menu is on
// screen when it is live and the fader no longer covers it. Every run also reads the app's
// start-up phases (the moments it passed each boundary, from main()), and the report gives the
// median of each and the spans between them, so a slower start shows where it grew.
//
//   bench_startup [runs] [--no-pages] [--only CARD] [--app-log]
//       (default 5 runs; offscreen, software renderer; --only: that game's page alone, e.g. Mensch;
//       --app-log: each start-up run's own output after its figures)
//
// With LUMENO_BENCH_METRICS=FILE the figures also go to FILE as "key=value" lines.

#include "../common/Metrics.h"
#include "AppDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One run of the peer; its "key=value" lines.
std::map<QString, double> emptyWindowRun()
{
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    peer.setProcessEnvironment(env);
    peer.start(QStringLiteral(LUMENO_EMPTY_WINDOW_PATH), {});
    std::map<QString, double> out;
    if (!peer.waitForFinished(30000) || peer.exitCode() != 0)
        return out;
    for (const QByteArray &line : peer.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).toDouble();
    }
    return out;
}

// The spans of the start-up that the report names: from one phase to another.
struct Span
{
    const char *key;
    const char *label;
    const char *from;
    const char *to;
};
const Span kSpans[] = {
    { "qt_start", "Qt's application object", "", "application" },
    { "fonts", "interface fonts registered", "application", "fonts_registered" },
    { "wiring", "scenes and services wired", "fonts_registered", "services_wired" },
    { "app_data", "shared state and texts set", "services_wired", "app_data_set" },
    { "server_wait", "root window made until the server inside the app listens", "root_window_made",
        "server_listening" },
    { "root_window", "Main.qml made (root window, dialogs, bottom bar)", "root_window_load_started",
        "root_window_made" },
    { "splash_load", "splash page compiled", "splash_load_started", "splash_loaded" },
    { "splash_make", "splash page's objects made", "splash_loaded", "splash_made" },
    { "splash_wait", "splash made until live (fade-in wait)", "splash_made", "splash_live" },
    { "entrance", "entrance request until its reply", "splash_requests_sent", "entrance_reply" },
    { "refresh", "account refresh", "entrance_reply", "account_refreshed" },
    { "menu_load", "main menu compiled", "main_menu_load_started", "main_menu_loaded" },
    { "menu_make", "main menu's objects made", "main_menu_loaded", "main_menu_made" },
    { "menu_wait", "main menu made until live (fade-in wait)", "main_menu_made", "main_menu_live" },
    { "menu_covered", "main menu live but covered (fade-out)", "main_menu_live", "main_menu_uncovered" },
    { "menu_drawn", "main menu uncovered until the window's next frame", "main_menu_uncovered",
        "main_menu_drawn" },
};

struct Game
{
    const char *card; // the main menu's card
    const char *page; // the router's page while the match runs
};

const Game kGames[] = {
    { "DotsAndBoxes", "playground_dots_and_boxes" },
    { "Connect4", "connect_four" },
    { "Mensch", "playground_mensch" },
    { "TapFast", "playground_tap_fast" },
    { "BattleBrains", "playground_battle_brains" },
    { "QuizWars", "playground_quiz_wars" },
};

// Opens the game from the main menu (its rules the first time), waits for the match page, and
// reads the figures after `settleMs` on it. False when the page never came.
bool pageRun(AppDriver &app, const Game &g, int settleMs, QJsonObject &stats)
{
    if (!app.enterMatch(QString::fromLatin1(g.card), QString::fromLatin1(g.page), {}, AppDriver::Rules::IfShown)) {
        std::fprintf(stderr, "%s: still on %s, dialogs %s\n", g.card, qPrintable(app.page()),
            qPrintable(app.dialogs().join(QLatin1Char(','))));
        return false;
    }
    QThread::msleep(1000); // the page's fade-in
    app.send({ { "cmd", "stats" }, { "reset", true } });
    QThread::msleep(settleMs);
    stats = app.send({ { "cmd", "stats" } });
    return stats.value("ok").toBool();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool pages = !args.contains(QStringLiteral("--no-pages"));
    const bool appLog = args.contains(QStringLiteral("--app-log"));
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt > 0 && onlyAt + 1 < args.size() ? args[onlyAt + 1] : QString();
    const int runs = argc > 1 && argv[1][0] != '-' ? std::max(1, std::atoi(argv[1])) : 5;

    // One first start makes a signed-in guest in a data directory the runs share.
    AppDriver first;
    if (!first.start() || !first.waitForVisible(QStringLiteral("YesOrNoDialog/Confirm"))
        || !first.click(QStringLiteral("YesOrNoDialog/Confirm"))
        || !first.waitForVisible(QStringLiteral("DialogAuthentication/Button Start"))
        || !first.click(QStringLiteral("DialogAuthentication/Button Start"))
        || !first.waitForPage(QStringLiteral("main_menu"))) {
        std::fprintf(stderr, "first start failed:\n%s\n", qPrintable(first.log()));
        return 1;
    }
    first.quit();
    const QString data = first.dataDirectory();

    std::vector<double> startMs, p99, p50, rssMb, peakMb, peerMs, peerRssMb, peerPeakMb, prefWrites;
    std::map<QString, std::vector<double>> phases; // phase: its moment in each run
    std::vector<QString> phaseOrder;
    for (int i = 0; i < runs; ++i) {
        const std::map<QString, double> peer = emptyWindowRun();
        if (peer.count(QStringLiteral("first_frame_ms"))) {
            peerMs.push_back(peer.at(QStringLiteral("first_frame_ms")));
            peerRssMb.push_back(peer.at(QStringLiteral("rss_kb")) / 1024.0);
            peerPeakMb.push_back(peer.at(QStringLiteral("peak_rss_kb")) / 1024.0);
        } else {
            std::fprintf(stderr, "run %d: the empty window did not report\n", i);
        }

        AppDriver run;
        if (!run.start({ QStringLiteral("--data-dir"), data })) {
            std::fprintf(stderr, "run %d did not start\n", i);
            return 1;
        }
        QElapsedTimer wait;
        wait.start();
        qint64 shown = -1;
        while (shown < 0 && wait.elapsed() < 20000) {
            shown = qint64(run.send({ { "cmd", "stats" } }).value("firstMainMenuMs").toDouble(-1));
            QThread::msleep(20);
        }
        if (shown < 0) {
            std::fprintf(stderr, "run %d never showed the main menu\n", i);
            return 1;
        }
        const QJsonObject atStart = run.send({ { "cmd", "stats" }, { "reset", true } });
        const QJsonObject marks = atStart.value("startupPhases").toObject();
        for (auto it = marks.begin(); it != marks.end(); ++it) {
            if (!phases.count(it.key()))
                phaseOrder.push_back(it.key());
            phases[it.key()].push_back(it.value().toDouble());
        }
        prefWrites.push_back(atStart.value("preferenceWrites").toDouble());
        QThread::msleep(4000); // about 240 frames on the main menu
        const QJsonObject s = run.send({ { "cmd", "stats" } });
        startMs.push_back(double(shown));
        p50.push_back(s.value("frameWorkP50Ms").toDouble());
        p99.push_back(s.value("frameWorkP99Ms").toDouble());
        rssMb.push_back(s.value("rssKb").toDouble() / 1024.0);
        peakMb.push_back(s.value("peakRssKb").toDouble() / 1024.0);
        std::printf(
            "run %d: main menu on screen after %lld ms (empty window's first frame %.0f ms); frame work "
            "p50 %.3f ms, p99 %.3f ms over %d frames; RSS %.1f MB (peak %.1f MB; empty window %.1f MB)\n",
            i, static_cast<long long>(shown), peerMs.empty() ? 0.0 : peerMs.back(), p50.back(), p99.back(),
            s.value("frames").toInt(), rssMb.back(), peakMb.back(),
            peerRssMb.empty() ? 0.0 : peerRssMb.back());
        run.quit();
        if (appLog)
            std::printf("%s\n", qPrintable(run.log()));
    }
    std::printf(
        "\nmedian over %d runs: start-up to the main menu %.0f ms (empty window %.0f ms, %.1fx); frame "
        "work p99 %.3f ms (aim < 2); RSS %.1f MB, peak %.1f MB (aim < 120; empty window %.1f MB)\n",
        runs, median(startMs), median(peerMs), median(peerMs) > 0 ? median(startMs) / median(peerMs) : 0.0,
        median(p99), median(rssMb), median(peakMb), median(peerRssMb));
    // The phases in the order of their median moments.
    std::sort(phaseOrder.begin(), phaseOrder.end(),
        [&](const QString &a, const QString &b) { return median(phases[a]) < median(phases[b]); });
    std::printf("\nstart-up phases (median ms since main()):\n");
    for (const QString &phase : phaseOrder) {
        std::printf("  %-28s %7.1f\n", qPrintable(phase), median(phases[phase]));
        metric("phase_" + phase.toStdString() + "_ms", median(phases[phase]));
    }
    std::printf("spans (median over the runs of each run's span, ms):\n");
    for (const Span &span : kSpans) {
        const QString from = QLatin1String(span.from), to = QLatin1String(span.to);
        if (!phases.count(to) || (!from.isEmpty() && !phases.count(from)))
            continue;
        std::vector<double> d;
        for (std::size_t i = 0; i < phases[to].size(); ++i)
            d.push_back(phases[to][i] - (from.isEmpty() || i >= phases[from].size() ? 0.0 : phases[from][i]));
        std::printf("  %-62s %7.1f\n", span.label, median(d));
        metric(std::string("span_") + span.key + "_ms", median(d));
    }
    std::printf("preferences file written %.0f times from main() to the main menu\n", median(prefWrites));
    metric("preference_writes", median(prefWrites));
    metric("runs", runs);
    metric("main_menu_ms", median(startMs));
    metric("empty_first_frame_ms", median(peerMs));
    metric("main_menu_work_p50_ms", median(p50));
    metric("main_menu_work_p99_ms", median(p99));
    metric("main_menu_rss_mb", median(rssMb));
    metric("main_menu_peak_rss_mb", median(peakMb));
    metric("empty_rss_mb", median(peerRssMb));
    metric("empty_peak_rss_mb", median(peerPeakMb));
    if (!pages)
        return 0;

    // Each game's match page, in a start of the app of its own.
    std::printf("\nmatch pages (the player idle, the server's bots playing):\n");
    for (const Game &g : kGames) {
        if (!only.isEmpty() && only != QLatin1String(g.card))
            continue;
        AppDriver run;
        QJsonObject s;
        // A new guest each time: every match takes its entry fee in cups, and a guest's cups run out.
        if (!run.start() || !run.signInAsGuest() || !pageRun(run, g, 4000, s)) {
            std::printf("  %-13s did not reach its match page\n", g.card);
            run.quit();
            continue;
        }
        const std::string key = std::string("page_") + g.card + "_";
        std::printf("  %-13s frame work p50 %.3f ms, p99 %.3f ms, max %.3f ms over %d frames; RSS %.1f MB "
                    "(peak %.1f MB)\n",
            g.card, s.value("frameWorkP50Ms").toDouble(), s.value("frameWorkP99Ms").toDouble(),
            s.value("frameWorkMaxMs").toDouble(), s.value("frames").toInt(),
            s.value("rssKb").toDouble() / 1024.0, s.value("peakRssKb").toDouble() / 1024.0);
        metric(key + "frames", s.value("frames").toDouble());
        metric(key + "work_p50_ms", s.value("frameWorkP50Ms").toDouble());
        metric(key + "work_p99_ms", s.value("frameWorkP99Ms").toDouble());
        metric(key + "work_max_ms", s.value("frameWorkMaxMs").toDouble());
        metric(key + "rss_mb", s.value("rssKb").toDouble() / 1024.0);
        metric(key + "peak_rss_mb", s.value("peakRssKb").toDouble() / 1024.0);
        run.quit();
    }
    return 0;
}

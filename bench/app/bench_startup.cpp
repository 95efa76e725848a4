// Start-up to the main menu for a signed-in player with the server inside the app, the
// resident memory on the main menu, and the main thread's per-frame work there.
//
//   bench_startup [runs]     (default 5; offscreen, software renderer)

#include "AppDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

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

    std::vector<double> startMs, p99, p50, rssMb, peakMb;
    for (int i = 0; i < runs; ++i) {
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
        run.send({ { "cmd", "stats" }, { "reset", true } });
        QThread::msleep(4000); // about 240 frames on the main menu
        const QJsonObject s = run.send({ { "cmd", "stats" } });
        startMs.push_back(double(shown));
        p50.push_back(s.value("frameWorkP50Ms").toDouble());
        p99.push_back(s.value("frameWorkP99Ms").toDouble());
        rssMb.push_back(s.value("rssKb").toDouble() / 1024.0);
        peakMb.push_back(s.value("peakRssKb").toDouble() / 1024.0);
        std::printf("run %d: main menu on screen after %lld ms; frame work p50 %.3f ms, p99 %.3f ms over %d "
                    "frames; RSS %.1f MB (peak %.1f MB)\n",
            i, static_cast<long long>(shown), p50.back(), p99.back(), s.value("frames").toInt(), rssMb.back(),
            peakMb.back());
        run.quit();
    }
    std::printf(
        "\nmedian over %d runs: start-up to the main menu %.0f ms (aim < 400); frame work p99 %.3f ms "
        "(aim < 2); peak RSS %.1f MB (aim < 120)\n",
        runs, median(startMs), median(p99), median(peakMb));
    return 0;
}

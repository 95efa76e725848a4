#pragma once
// What the game page benchmarks share: the pipeline that is the benchmark itself (the page's
// listener is handed the recorded messages), the page's QML on an offscreen window with the
// software renderer, the frames timed one by one (the main thread's work, then the rendered
// frame), the figures printed and written to the metrics file, and screenshots on request.

#include "FrameMetrics.h"
#include "Percentile.h"
#include "match/common/MatchServices.h"
#include "match/common/ScriptedMatchServices.h"
#include "protocol/Service.h"
#include "protocol/FrameClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlEngine>
#include <QQuickView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace lumeno::bench {

// Before the QGuiApplication is made: the software renderer, offscreen unless the environment
// asks for another platform.
inline void useOffscreenSoftware()
{
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The match services of a run that plays the pipeline itself: nothing answers what the page
// writes, and the page that listens is handed the messages by deliver().
class BenchPipeline
{
public:
    BenchPipeline()
    {
        m_services.onSetListener = [this](MatchServices::Listener *l) { m_listener = l; };
        m_services.onClearListener = [this](MatchServices::Listener *l) {
            if (m_listener == l)
                m_listener = nullptr;
        };
        Service<MatchServices>::install(&m_services);
    }
    ~BenchPipeline() { Service<MatchServices>::install(nullptr); }
    BenchPipeline(const BenchPipeline &) = delete;
    BenchPipeline &operator=(const BenchPipeline &) = delete;

    void deliver(const QByteArray &message)
    {
        if (m_listener)
            m_listener->OnMessageReceived(message);
    }

private:
    ScriptedMatchServices m_services;
    MatchServices::Listener *m_listener = nullptr;
};

// A game page's QML in a phone-sized window, and its frames timed.
class PageRun
{
public:
    // Loads the page (qrc:/qt/qml/...) and shows it; false, with the errors printed, when it
    // does not load.
    bool load(const QString &url, int height = 640)
    {
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(360, height);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl(url));
        if (view.status() != QQuickView::Ready) {
            for (const auto &e : view.errors())
                std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
            return false;
        }
        view.show();
        return true;
    }

    // One frame of 1/60 s: `deliver` hands the page what is due, the frame clock steps and the
    // events run, timed as the main thread's work; then, when `grab`, the window is rendered and
    // timed. Returns the rendered picture (a null one without `grab`).
    QImage frame(const std::function<void()> &deliver, bool grab = true)
    {
        QElapsedTimer t;
        t.start();
        deliver();
        FrameClock::instance().step(1.0 / 60);
        QCoreApplication::processEvents();
        work.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!grab)
            return {};
        t.start();
        QImage img = view.grabWindow();
        render.push_back(double(t.nsecsElapsed()) / 1e6);
        return img;
    }

    // Saves the window as DIR/NAME.png when a folder for screenshots was given.
    void shot(const QString &dir, const QString &name)
    {
        if (!dir.isEmpty())
            view.grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    // The frames' figures, printed and written to the metrics file.
    void report(long long messages) const
    {
        std::printf("page: %zu frames, %lld messages\n", work.size(), messages);
        print("main-thread work per frame", work);
        print("rendered frame (software, grab)", render);
        frameMetrics(work, render);
    }

    QQuickView view;
    std::vector<double> work; // ms per frame
    std::vector<double> render; // ms per grabbed frame

private:
    static void print(const char *what, const std::vector<double> &v)
    {
        if (v.empty())
            return;
        std::printf("%s: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", what, percentile(v, 0.5), percentile(v, 0.99),
            *std::max_element(v.begin(), v.end()));
    }
};

} // namespace lumeno::bench

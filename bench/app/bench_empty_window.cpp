// The start-up benchmark's peer: a QGuiApplication with a QML engine showing an empty Qt Quick
// window, nothing of the app's. It prints the time from entering main() to the window's first
// frame and, a second later, its resident memory (now and at its peak), one "key=value" per
// line, and quits. The app's own figures are taken the same way, from its main().

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 360; height: 640; visible: true; color: \"white\" }");
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    qint64 firstFrameMs = -1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        if (firstFrameMs >= 0)
            return;
        firstFrameMs = sinceStart.elapsed();
        QTimer::singleShot(1000, &app, [&] {
            std::printf("first_frame_ms=%lld\nrss_kb=%lld\npeak_rss_kb=%lld\n",
                static_cast<long long>(firstFrameMs), static_cast<long long>(statusKb("VmRSS:")),
                static_cast<long long>(statusKb("VmHWM:")));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(1); });
    return app.exec();
}

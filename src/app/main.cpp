// lumeno: the hub client.

#include "AppWiring.h"
#include "AutomationBridge.h"
#include "DeploymentSettings.h"
#include "IdleIncubator.h"
#include "LocalServer.h"

#include "protocol/FrameClock.h"
#include "protocol/Logging.h"
#include "protocol/StartupTrace.h"
#include "shell/localization/InterfaceFont.h"
#include "shell/router/SharedResources.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Whether Qt would look for a display that is not there (and abort with "could not connect to
// display"): no platform chosen and neither an X nor a Wayland display in the environment.
bool displayMissing(int argc, char **argv)
{
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-platform") || !std::strcmp(argv[i], "--platform"))
            return false;
    }
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    return false;
#endif
}

// Notes a start-up phase when the window has drawn its next frame.
void markNextFrame(QQuickWindow *window, const char *phase)
{
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [once, phase] {
            lumeno::StartupTrace::mark(phase);
            QObject::disconnect(*once);
        },
        Qt::DirectConnection);
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    lumeno::StartupTrace::begin();
    // --help and --version answer without a display.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(qPrintable(lumeno::DeploymentSettings::usage()), stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("lumeno %s\n", LUMENO_VERSION);
            return 0;
        }
    }
    if (displayMissing(argc, argv)) {
        std::fputs(
            "lumeno: no display here; run it offscreen (QT_QPA_PLATFORM=offscreen lumeno ..., or lumeno "
            "-platform offscreen ...) or under a virtual display (xvfb-run lumeno ...)\n",
            stderr);
        return 1;
    }

    // Video plays through Qt's FFmpeg media backend, whose libraries come with the Qt packages;
    // the GStreamer one needs plugin packages this platform lacks and stops the app as soon as a
    // video player is made without them.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QGuiApplication app(argc, argv);
    lumeno::StartupTrace::mark("application");
    QGuiApplication::setApplicationName(QStringLiteral("lumeno"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lumeno"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LUMENO_VERSION));
    // The window manager's icon, and the desktop entry it belongs to.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/lumeno/icon/lumeno.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("lumeno"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    lumeno::InterfaceFont::Register();
    lumeno::StartupTrace::mark("fonts_registered");

    lumeno::DeploymentSettings settings;
    const QString error = settings.parse(QGuiApplication::arguments());
    if (!error.isEmpty()) {
        std::fprintf(
            stderr, "lumeno: %s\n%s", qPrintable(error), qPrintable(lumeno::DeploymentSettings::usage()));
        return 2;
    }
    settings.apply();
    lumeno::setLogVerbosity(settings.debug);

    // The server inside the app opens its database and binds its ports on its own threads while
    // this one loads the root window; nothing talks to it before the first page.
    lumeno::LocalServer localServer;
    if (settings.local)
        localServer.begin(settings.dataDir, settings.localModerators, settings.localAdmins, settings.localBotStrength);
    lumeno::AppWiring::registerScenes();
    lumeno::AppWiring::wireRouter(app);
    lumeno::StartupTrace::mark("services_wired");
    lumeno::SharedData::SetAppData();
    lumeno::StartupTrace::mark("app_data_set");

    lumeno::IdleIncubator incubator;
    QQmlApplicationEngine engine;
    engine.setIncubationController(&incubator);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    lumeno::StartupTrace::mark("root_window_load_started");
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Lumeno/App/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    lumeno::StartupTrace::mark("root_window_made");
    if (settings.local) {
        const QString failure = localServer.finish();
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "lumeno: cannot start the local server: %s\n", qPrintable(failure));
            return 1;
        }
        std::printf(
            "lumeno: local server on 127.0.0.1:%u (HTTP %u)\n", localServer.port(), localServer.httpPort());
        std::fflush(stdout);
        lumeno::StartupTrace::mark("server_listening");
    }

    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (window) {
        markNextFrame(window, "first_frame");
        QObject::connect(lumeno::SharedResources::instance(), &lumeno::SharedResources::sceneUncovered,
            window, [window, first = true](const QString &scene) mutable {
                if (first && scene == lumeno::Config::PAGE_MAIN_MENU) {
                    first = false;
                    markNextFrame(window, "main_menu_drawn");
                }
            });
    }
    if (settings.automationPort >= 0) {
        auto *bridge = new lumeno::AutomationBridge(window, &app);
        // The secret's file, never the secret: standard output often ends up in a log.
        const QString secretPath
            = QDir(settings.dataDir).absoluteFilePath(QStringLiteral("automation-secret"));
        const QString failure = bridge->start(static_cast<quint16>(settings.automationPort), secretPath);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "lumeno: automation: %s\n", qPrintable(failure));
            return 2;
        }
        std::printf("lumeno: automation on 127.0.0.1:%u, secret in %s\n", bridge->port(),
            qPrintable(QDir::toNativeSeparators(secretPath)));
        std::fflush(stdout);
        // The main menu counts as on screen once it is live and the fader no longer covers it.
        QObject::connect(lumeno::SharedResources::instance(), &lumeno::SharedResources::sceneUncovered,
            bridge, [bridge, &sinceStart, first = true](const QString &scene) mutable {
                if (first && scene == lumeno::Config::PAGE_MAIN_MENU) {
                    first = false;
                    bridge->setFirstMainMenuMs(sinceStart.elapsed());
                }
            });
    }

    lumeno::FrameClock::instance().start();
    // No frames while nobody can see them; frame time carries on from where it stopped.
    const auto followVisibility = [window] {
        const Qt::ApplicationState state = QGuiApplication::applicationState();
        const QWindow::Visibility shown = window ? window->visibility() : QWindow::Windowed;
        lumeno::FrameClock::instance().setSuspended(state == Qt::ApplicationSuspended
            || state == Qt::ApplicationHidden || shown == QWindow::Hidden || shown == QWindow::Minimized);
    };
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app, followVisibility);
    if (window)
        QObject::connect(window, &QWindow::visibilityChanged, &app, followVisibility);
    followVisibility();
    lumeno::SharedResources::instance()->Start();
    lumeno::SharedResources::OnPageSelected(lumeno::Config::PAGE_SPLASH_SCREEN);
    return app.exec();
}

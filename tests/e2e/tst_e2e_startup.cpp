// The app from a first start, offscreen, with the reference server inside it.

#include <string_view>
#include "AppDriver.h"

#include <QImage>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // How the driver judges the way a run of the app ended.
    void exitProblems_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("killed");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("clean");
        const int normal = QProcess::NormalExit;
        QTest::newRow("quit") << normal << 0 << false << "lumeno: local server on 127.0.0.1:1\n" << true;
        QTest::newRow("exit code") << normal << 1 << false << QString() << false;
        QTest::newRow("leak report's exit code") << normal << 23 << false << QString() << false;
        QTest::newRow("crash") << int(QProcess::CrashExit) << 0 << false << QString() << false;
        QTest::newRow("hung and killed") << int(QProcess::CrashExit) << 9 << true << QString() << false;
        QTest::newRow("leak report, exit code 0")
            << normal << 0 << false << "==1==ERROR: LeakSanitizer: detected memory leaks\n"
            << false;
        QTest::newRow("address report")
            << normal << 0 << false << "==1==ERROR: AddressSanitizer: heap-use-after-free\n"
            << false;
        QTest::newRow("undefined behaviour")
            << normal << 0 << false << "src/x.cpp:3:9: runtime error: signed integer overflow\n"
            << false;
        QTest::newRow("data race") << normal << 0 << false << "WARNING: ThreadSanitizer: data race\n"
                                   << false;
    }

    void exitProblems()
    {
        QFETCH(int, status);
        QFETCH(int, exitCode);
        QFETCH(bool, killed);
        QFETCH(QString, output);
        QFETCH(bool, clean);
        const QString problem
            = AppDriver::exitProblem(QProcess::ExitStatus(status), exitCode, killed, output);
        QVERIFY2(problem.isEmpty() == clean, qPrintable(problem));
    }

    // Quitting before the shell's first second is over (its services and fetches still to
    // start) ends the app cleanly, leaks included under the sanitizers.
    void quitWithinTheFirstSecond()
    {
        AppDriver app;
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY(app.quit());
    }

    void firstStartAsAGuest()
    {
        AppDriver app;
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(app.waitForPage(QStringLiteral("splash_screen")), qPrintable(app.log()));

        // A new player first accepts the rules, then registers as a guest.
        QVERIFY2(app.waitForVisible(QStringLiteral("YesOrNoDialog/Confirm")), qPrintable(app.log()));
        const QImage shot(app.screenshot(QStringLiteral("startup-rules")));
        QCOMPARE(shot.size(), QSize(360, 640));
        QVERIFY(app.click(QStringLiteral("YesOrNoDialog/Confirm")));
        QVERIFY2(
            app.waitForVisible(QStringLiteral("DialogAuthentication/Button Start")), qPrintable(app.log()));
        app.screenshot(QStringLiteral("startup-authentication"));
        QVERIFY(app.click(QStringLiteral("DialogAuthentication/Button Start")));

        QVERIFY2(app.waitForPage(QStringLiteral("main_menu")), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("PlayButton")));
        QVERIFY(app.dialogs().isEmpty());
        // The app's wiring installed every service the pages asked for on the way here.
        QVERIFY2(!app.log().contains(QLatin1String("not installed")), qPrintable(app.log()));
        app.screenshot(QStringLiteral("main-menu-guest"));
        // The guest's server-chosen gamer tag reaches the header.
        QTRY_VERIFY_WITH_TIMEOUT(
            app.texts().filter(QRegularExpression(QStringLiteral("^Guest"))).size() > 0, 5000);

        // The settings change the language to Persian and back; each save runs the start-up again.
        struct Language
        {
            const char *button;
            const char *title;
            const char *shot;
        };
        for (const Language &lang : { Language { "buttonFa", "لومنو", "main-menu-fa" },
                 Language { "buttonEn", "Lumeno", "main-menu-en" } }) {
            QVERIFY(app.click(QStringLiteral("settingsButton")));
            QVERIFY(app.waitForPage(QStringLiteral("settings")));
            QVERIFY(app.waitForVisible(QStringLiteral("save")));
            app.screenshot(QStringLiteral("settings-before-") + QLatin1String(lang.button));
            QVERIFY(app.waitForVisible(QLatin1String(lang.button)));
            QTest::qWait(400); // the page's fade-in ends
            QVERIFY(app.click(QLatin1String(lang.button)));
            QTest::qWait(200);
            QVERIFY(app.click(QStringLiteral("save")));
            QTest::qWait(500);
            QVERIFY2(app.waitForPage(QStringLiteral("main_menu")), qPrintable(app.log()));
            QTRY_VERIFY_WITH_TIMEOUT(app.texts().contains(QString::fromUtf8(lang.title)), 8000);
            app.screenshot(QLatin1String(lang.shot));

            // At the narrowest window the game panel's title keeps clear of the coins and cups chips.
            QCOMPARE(app.send({ { "cmd", "resize" }, { "w", 320 }, { "h", 560 } }).value("w").toInt(), 320);
            QVERIFY(app.click(QStringLiteral("PlayButton")));
            QVERIFY(app.waitForVisible(QStringLiteral("gamesTitle")));
            QTest::qWait(400); // the panel's slide ends
            const QJsonObject title = app.find(QStringLiteral("gamesTitle"));
            const QJsonObject chips = app.find(QStringLiteral("gamesChips"));
            const bool rtl = lang.button == std::string_view("buttonFa");
            const double titleStart = title.value("x").toDouble();
            const double titleEnd = titleStart + title.value("w").toDouble();
            const double coinsStart = chips.value("x").toDouble();
            const double coinsEnd = coinsStart + chips.value("w").toDouble();
            QVERIFY2(rtl ? titleStart >= coinsEnd : titleEnd <= coinsStart,
                qPrintable(QStringLiteral("title %1..%2, coins %3..%4")
                        .arg(titleStart).arg(titleEnd).arg(coinsStart).arg(coinsEnd)));
            app.screenshot(QStringLiteral("game-panel-320-") + QLatin1String(lang.button));
            QVERIFY(app.click(QStringLiteral("homeButton")));
            app.send({ { "cmd", "resize" }, { "w", 360 }, { "h", 640 } });
            QVERIFY(app.waitForVisible(QStringLiteral("settingsButton")));
            QTest::qWait(400);
        }
        app.quit();

        // The next start goes straight to the main menu.
        AppDriver again;
        QVERIFY2(again.start(QStringList { QStringLiteral("--data-dir"), app.dataDirectory() }),
            qPrintable(again.log()));
        QVERIFY2(again.waitForPage(QStringLiteral("main_menu")), qPrintable(again.log()));
        QVERIFY(again.dialogs().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_e2e_startup.moc"

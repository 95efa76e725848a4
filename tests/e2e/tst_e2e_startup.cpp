// The app from a first start, offscreen, with the reference server inside it.

#include "AppDriver.h"

#include <QImage>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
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

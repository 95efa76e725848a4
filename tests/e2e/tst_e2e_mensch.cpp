// A whole Mensch match against three of the server's bots, from the main menu to the result,
// and the board in Persian left through the quit dialog.

#include "AppDriver.h"

#include <QDeadlineTimer>
#include <QPointF>
#include <QThread>
#include <QtTest>

class TestMenschMatch : public QObject
{
    Q_OBJECT

    static bool openMensch(AppDriver &app)
    {
        return app.enterMatch(QStringLiteral("Mensch"), QStringLiteral("playground_mensch"), QStringLiteral("board"));
    }

    static QPointF where(AppDriver &app, const QString &name)
    {
        const QJsonObject o = app.send({ { "cmd", "find" }, { "name", name } });
        return { o.value("x").toDouble(), o.value("y").toDouble() };
    }

    // One pass of the local player: when the dice may be rolled, the roll; after a roll, the
    // first pawn that glows, or the dice given back for another try. Out of turn it only looks.
    bool m_rolled = false;
    void play(AppDriver &app)
    {
        if (!m_rolled) {
            if (!app.visible(QStringLiteral("dice/diceReady")) || !app.click(QStringLiteral("dice")))
                return;
            m_rolled = true;
        }
        // Until the answer shows: after a miss that passed the turn, until the dice is back.
        m_rolled = !AppDriver::eventually(
            [&app] {
                for (int i = 0; i < 12; ++i) {
                    if (app.visible(QStringLiteral("glow-%1").arg(i))) {
                        app.click(QStringLiteral("pawn-%1").arg(i));
                        return true;
                    }
                }
                return app.visible(QStringLiteral("dice/diceReady"));
            },
            1000);
    }

private slots:
    void initTestCase()
    {
        // The server's bots roll and move at once; the paths still take their time to draw.
        qputenv("LUMENO_MENSCH_PACE", "0");
    }

    void wholeMatchAgainstThreeBots()
    {
        m_rolled = false;
        AppDriver app;
        // Beginner bots rather not send a pawn home: on the engine at this pace their matches
        // last 90 s at the median and 163 s at the longest of 400 (at the middle of the dial
        // 105 s and 205 s), each path drawn in full.
        QVERIFY2(app.start({ QStringLiteral("--local-bot-strength"), QStringLiteral("0") }), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));
        const QString player = app.ownGamerTag();
        QVERIFY(!player.isEmpty());
        QVERIFY2(openMensch(app), qPrintable(app.log()));
        QTest::qWait(400); // the page's fade-out ends
        app.screenshot(QStringLiteral("mensch-start"));

        QList<QPointF> home;
        for (int i = 0; i < 12; ++i)
            home.append(where(app, QStringLiteral("pawn-%1").arg(i)));
        QList<bool> away(12, false);
        bool captureShot = false;
        int passes = 0;
        // Some 180 rolls, each path still taking its time to draw; a long match must not fail.
        QDeadlineTimer deadline(240000);
        while (!deadline.hasExpired() && app.page() == QLatin1String("playground_mensch")) {
            play(app);
            if (++passes == 120)
                app.screenshot(QStringLiteral("mensch-mid"));
            // A pawn that was out and stands on its home slot again was captured.
            for (int i = 0; i < 12 && !captureShot; ++i) {
                const QPointF p = where(app, QStringLiteral("pawn-%1").arg(i));
                const bool atHome = (p - home[i]).manhattanLength() < 2;
                if (away[i] && atHome) {
                    app.screenshot(QStringLiteral("mensch-mid-capture"));
                    captureShot = true;
                }
                away[i] = away[i] || !atHome;
            }
        }
        QVERIFY2(!deadline.hasExpired(), "the match did not end");

        // The lobby comes back with the result dialog and the awards.
        QVERIFY2(app.waitForPage(QStringLiteral("matchmaking"), 20000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("dialogWinner")));
        QTest::qWait(1500); // the awards count up
        app.screenshot(QStringLiteral("mensch-result"));
        // The outcome is the player's own: the winner's tag decides whether the dialog must say
        // won, lost or draw and show that side's awards.
        const AppDriver::Result result = app.checkResult(player, false);
        QVERIFY2(result.why.isEmpty(), qPrintable(result.why));
        QVERIFY2(app.waitForPage(QStringLiteral("main_menu"), 30000), qPrintable(app.log()));
    }

    void persianBoardAndQuit()
    {
        m_rolled = false;
        AppDriver app;
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("settingsButton")));
        QTest::qWait(400); // the page's fade-in ends
        QVERIFY(app.click(QStringLiteral("settingsButton")));
        QVERIFY(app.waitForPage(QStringLiteral("settings")));
        QVERIFY(app.waitForVisible(QStringLiteral("buttonFa")));
        QTest::qWait(400); // the page's fade-in ends
        QVERIFY(app.click(QStringLiteral("buttonFa")));
        QTest::qWait(200);
        QVERIFY(app.click(QStringLiteral("save")));
        QTest::qWait(500);
        QVERIFY2(app.waitForPage(QStringLiteral("main_menu")), qPrintable(app.log()));
        QTest::qWait(500);

        QVERIFY2(openMensch(app), qPrintable(app.log()));
        QTest::qWait(400);
        app.screenshot(QStringLiteral("mensch-start-fa"));
        // A few seconds of the match, the player taking their turns.
        for (QDeadlineTimer some(6000); !some.hasExpired();) {
            play(app);
            QThread::msleep(50);
        }
        app.screenshot(QStringLiteral("mensch-mid-fa"));

        QVERIFY(app.click(QStringLiteral("backButton")));
        // The shell's quit-game dialog; leaving closes the pipeline.
        QVERIFY(app.waitForVisible(QStringLiteral("DialogQuitGame/Confirm")));
        QTest::qWait(300);
        app.screenshot(QStringLiteral("mensch-quit-fa"));
        QVERIFY(app.click(QStringLiteral("DialogQuitGame/Confirm")));
        QVERIFY2(app.waitForPage(QStringLiteral("main_menu"), 15000), qPrintable(app.log()));
    }
};

QTEST_GUILESS_MAIN(TestMenschMatch)
#include "tst_e2e_mensch.moc"

// A whole Dots and Boxes match against the server's bot, from the main menu to the result, play
// again from the result, and the header's score afterwards.

#include "AppDriver.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QThread>
#include <QtTest>

class TestDotsAndBoxesMatch : public QObject
{
    Q_OBJECT

private slots:
    void wholeMatchAgainstTheBot()
    {
        AppDriver app;
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));

        QVERIFY(app.waitForVisible(QStringLiteral("PlayButton")));
        const QString player = app.ownGamerTag();
        QVERIFY(!player.isEmpty());
        QVERIFY(app.click(QStringLiteral("PlayButton")));
        QVERIFY(app.waitForVisible(QStringLiteral("DotsAndBoxes")));
        app.screenshot(QStringLiteral("match-game-panel"));
        QVERIFY2(app.enterLobby(QStringLiteral("DotsAndBoxes")), qPrintable(app.log()));
        if (app.waitForVisible(QStringLiteral("GridList"), 5000)) { // the bot may fill the seat first
            QTest::qWait(300); // the page's fade-out ends
            app.screenshot(QStringLiteral("match-lobby"));
        }
        QVERIFY2(app.waitForPage(QStringLiteral("playground_dots_and_boxes"), 30000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("playground")));
        QTest::qWait(400); // the page's fade-out ends
        app.screenshot(QStringLiteral("match-board-start"));

        // Every line of the 9 × 9 lattice: one coordinate odd, the other even.
        QStringList lines;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c)
                if ((r + c) % 2 == 1)
                    lines << QStringLiteral("playground/%1-%2").arg(r).arg(c);
        QCOMPARE(lines.size(), 40);

        bool midShot = false;
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired() && app.page() == QLatin1String("playground_dots_and_boxes")) {
            for (const QString &line : lines) {
                app.click(line); // out of turn or already drawn: the board refuses it
                QThread::msleep(40);
            }
            if (!midShot) {
                app.screenshot(QStringLiteral("match-board-mid"));
                midShot = true;
            }
        }
        QVERIFY2(!deadline.hasExpired(), "the match did not end");

        // The lobby comes back with the result dialog and the awards.
        QVERIFY2(app.waitForPage(QStringLiteral("matchmaking"), 20000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("dialogWinner")));
        QTest::qWait(1500); // the awards count up
        app.screenshot(QStringLiteral("match-result"));
        // The outcome is the player's own: the winner's tag decides whether the dialog must say
        // won, lost or draw and show that side's awards.
        const AppDriver::Result result = app.checkResult(player, false);
        QVERIFY2(result.why.isEmpty(), qPrintable(result.why));
        // The awarded score, counted up by now ("+2"): the header shows it back on the menu.
        QString awarded
            = app.send({ { "cmd", "find" }, { "name", "dialogWinnerCup" } }).value("text").toString();
        awarded.remove(QLatin1Char('+'));
        // Play again: the tap waits for the lobby to close, then the menu opens the same game.
        QVERIFY(app.click(QStringLiteral("dialogWinnerPlayAgain")));
        QVERIFY(
            !app.send({ { "cmd", "find" }, { "name", "dialogWinnerPlayAgain" } }).value("enabled").toBool());
        // The main menu passes by too quickly to be seen: the next lobby, with no result, follows.
        QDeadlineTimer again(30000);
        while (!again.hasExpired()
            && (app.page() != QLatin1String("matchmaking")
                || app.send({ { "cmd", "find" }, { "name", "dialogWinner" } }).value("visible").toBool()))
            QThread::msleep(50);
        QVERIFY2(!again.hasExpired(), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("GridList"), 10000));
        app.screenshot(QStringLiteral("match-played-again"));
        app.send({ { "cmd", "key" }, { "key", "back" } }); // leaves the new lobby
        QVERIFY2(app.waitForPage(QStringLiteral("main_menu"), 30000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("Prizes")));
        QDeadlineTimer counted(10000);
        while (!counted.hasExpired()
            && app.send({ { "cmd", "find" }, { "name", "scores" } }).value("text").toString() != awarded)
            QThread::msleep(100);
        QCOMPARE(app.send({ { "cmd", "find" }, { "name", "scores" } }).value("text").toString(), awarded);
        QTest::qWait(400); // the page's fade-out ends
        app.screenshot(QStringLiteral("match-back-on-the-menu"));

        // The match's score puts the player on today's leaderboard.
        const QString me = app.send({ { "cmd", "find" }, { "name", "gamerTag" } }).value("text").toString();
        QVERIFY(app.click(QStringLiteral("Prizes")));
        QVERIFY2(app.waitForPage(QStringLiteral("leaderboard")), qPrintable(app.log()));
        QVERIFY2(app.waitForVisible(QStringLiteral("Tab Daily/leaderboard-0")), qPrintable(app.log()));
        QTest::qWait(400); // the page's fade-out ends
        app.screenshot(QStringLiteral("leaderboard-after-match"));
        QVERIFY2(app.texts().contains(me), qPrintable(app.texts().join(QLatin1String(" | "))));
    }
};

QTEST_GUILESS_MAIN(TestDotsAndBoxesMatch)
#include "tst_e2e_dotsandboxes.moc"

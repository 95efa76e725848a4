// A whole Connect Four match against the server's bot, from the main menu to the result, in
// English and in Persian: the player drops discs on their turns and the lobby shows the result.

#include "AppDriver.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

class TestConnectFourMatch : public QObject
{
    Q_OBJECT

    static int discsOnBoard(AppDriver &app)
    {
        int n = 0;
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 6; ++r)
                n += app.send({ { "cmd", "find" }, { "name", QStringLiteral("disc-%1-%2").arg(c).arg(r) } })
                         .value("visible")
                         .toBool();
        return n;
    }

private slots:
    void wholeMatchAgainstTheBot_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::newRow("English") << false;
        QTest::newRow("Persian") << true;
    }

    void wholeMatchAgainstTheBot()
    {
        QFETCH(bool, persian);
        const QString lang = persian ? QStringLiteral("fa") : QStringLiteral("en");
        const QString yourTurn = persian ? QStringLiteral("الان نوبتته") : QStringLiteral("It's your turn");
        AppDriver app;
        // Beginner bots: the player's fixed round of columns lasts a few turns against them.
        QVERIFY2(app.start({ QStringLiteral("--local-bot-strength"), QStringLiteral("0") }), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));
        if (persian)
            QVERIFY2(app.switchToPersian(), qPrintable(app.log()));

        QVERIFY(app.waitForVisible(QStringLiteral("PlayButton")));
        const QString player = app.ownGamerTag();
        QVERIFY(!player.isEmpty());
        QVERIFY2(app.enterMatch(QStringLiteral("Connect4"), QStringLiteral("connect_four"),
                     QStringLiteral("playground")),
            qPrintable(app.log()));
        app.screenshot(QStringLiteral("c4-%1-start").arg(lang));
        const QString mine
            = app.send({ { "cmd", "find" }, { "name", QStringLiteral("holderNamePlayerTwo") } })
                  .value("text")
                  .toString();
        QVERIFY(!mine.isEmpty());

        // The back button asks first; the player stays in the match.
        QVERIFY(app.click(QStringLiteral("backButton")));
        QVERIFY(app.waitForVisible(QStringLiteral("DialogQuitGame")));
        QTest::qWait(300);
        app.screenshot(QStringLiteral("c4-%1-quit").arg(lang));
        const QString stay
            = app.send({ { "cmd", "find" }, { "name", QStringLiteral("DialogQuitGame/Cancel") } })
                  .value("visible")
                  .toBool()
            ? QStringLiteral("DialogQuitGame/Cancel")
            : QStringLiteral("DialogQuitGame/ContinueTheGame");
        QVERIFY(app.click(stay));
        QTest::qWait(300);
        QCOMPARE(app.page(), QStringLiteral("connect_four"));

        // On each turn the player drops a disc, going round the columns; a full column is refused
        // by the server and the next one is tried.
        const int order[6] = { 2, 3, 1, 4, 0, 5 };
        int next = 0;
        bool midShot = false;
        QDeadlineTimer deadline(90000);
        while (!deadline.hasExpired() && app.page() == QLatin1String("connect_four")) {
            const QString turn = app.send({ { "cmd", "find" }, { "name", QStringLiteral("turnText") } })
                                     .value("text")
                                     .toString();
            if (turn == yourTurn) {
                if (!midShot && next >= 3) {
                    QThread::msleep(400); // the disc lands and the hints pulse in
                    app.screenshot(QStringLiteral("c4-%1-mid").arg(lang));
                    midShot = discsOnBoard(app) >= 6;
                }
                app.click(QStringLiteral("column-%1").arg(order[next++ % 6]));
                QThread::msleep(250);
            } else {
                QThread::msleep(100);
            }
        }
        QVERIFY2(!deadline.hasExpired(), "the match did not end");
        QVERIFY(next >= 3); // the bot may win with its fourth disc, after the person's third

        // The lobby comes back with the result dialog and the awards.
        QVERIFY2(app.waitForPage(QStringLiteral("matchmaking"), 20000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("dialogWinner")));
        QTest::qWait(1500); // the awards count up
        app.screenshot(QStringLiteral("c4-%1-result").arg(lang));
        // The outcome is the player's own: the winner's tag decides whether the dialog must say
        // won, lost or draw and show that side's awards.
        const AppDriver::Result result = app.checkResult(player, persian);
        QVERIFY2(result.why.isEmpty(), qPrintable(result.why));
        QVERIFY2(app.waitForPage(QStringLiteral("main_menu"), 30000), qPrintable(app.log()));
    }
};

QTEST_GUILESS_MAIN(TestConnectFourMatch)
#include "tst_e2e_connectfour.moc"

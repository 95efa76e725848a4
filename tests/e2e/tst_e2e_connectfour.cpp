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
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));
        if (persian)
            QVERIFY2(app.switchToPersian(), qPrintable(app.log()));

        QVERIFY(app.waitForVisible(QStringLiteral("PlayButton")));
        QString player; // the header's gamer tag, once the account's own has replaced "..."
        QVERIFY(AppDriver::eventually([&] {
            player = app.text(QStringLiteral("gamerTag"));
            return !player.isEmpty() && player != QLatin1String("...");
        }));
        QVERIFY(app.click(QStringLiteral("PlayButton")));
        QVERIFY(app.waitForVisible(QStringLiteral("Connect4")));
        QTest::qWait(300);
        QVERIFY(app.click(QStringLiteral("Connect4")));
        // The first time, the game's rules come first.
        QVERIFY(app.waitForVisible(QStringLiteral("MessageDialog/Button Confirm")));
        QVERIFY(app.click(QStringLiteral("MessageDialog/Button Confirm")));

        QVERIFY2(app.waitForPage(QStringLiteral("matchmaking")), qPrintable(app.log()));
        QVERIFY2(app.waitForPage(QStringLiteral("connect_four"), 30000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("playground")));
        QTest::qWait(400); // the page's fade-out ends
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
        QVERIFY(next >= 4);

        // The lobby comes back with the result dialog and the awards.
        QVERIFY2(app.waitForPage(QStringLiteral("matchmaking"), 20000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("dialogWinner")));
        QTest::qWait(1500); // the awards count up
        app.screenshot(QStringLiteral("c4-%1-result").arg(lang));
        // The outcome is the player's own: the winner's tag (shortened, empty for a draw) decides
        // whether the dialog must say won, lost or draw and show that side's awards.
        QString winner = app.text(QStringLiteral("dialogWinnerGamertag"));
        if (winner.endsWith(QLatin1String("...")))
            winner.chop(3);
        const bool draw = winner.isEmpty();
        const bool won = !draw && player.startsWith(winner);
        const QString status = app.text(QStringLiteral("dialogWinnerStatus"));
        if (draw)
            QCOMPARE(status, persian ? QStringLiteral("مساوی شد!") : QStringLiteral("It's a draw!"));
        else if (won)
            QCOMPARE(status, persian ? QStringLiteral("تو بردی!") : QStringLiteral("You Won!"));
        else
            QCOMPARE(
                status, persian ? QStringLiteral("تو باختی !") : QStringLiteral("Try harder next time."));
        // The local server's awards: 10 cups and 20 coins to the winner, 2 cups to the others.
        // Persian shows the awards in its own digits.
        auto latinDigits = [](QString text) {
            for (QChar &c : text) {
                if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
                    c = QChar('0' + (c.unicode() - 0x06F0));
            }
            return text;
        };
        const QString cups = won ? QStringLiteral("+10") : QStringLiteral("+2");
        const QString coins = won ? QStringLiteral("+20") : QStringLiteral("0");
        QVERIFY2(AppDriver::eventually(
                     [&] { return latinDigits(app.text(QStringLiteral("dialogWinnerCup"))) == cups; }, 5000),
            qPrintable(app.text(QStringLiteral("dialogWinnerCup")) + QLatin1String(" for ") + winner
                + QLatin1String(" / ") + player));
        QCOMPARE(latinDigits(app.text(QStringLiteral("dialogWinnerCoin"))), coins);
        QVERIFY2(app.waitForPage(QStringLiteral("main_menu"), 30000), qPrintable(app.log()));
    }
};

QTEST_GUILESS_MAIN(TestConnectFourMatch)
#include "tst_e2e_connectfour.moc"

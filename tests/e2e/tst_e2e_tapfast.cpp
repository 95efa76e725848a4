// A whole Tap Fast match against the server's bots, from the main menu to the result, in
// English and in Persian: the player finds the numbers in order, buys the hint on the way, and
// the lobby shows the result.

#include "AppDriver.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

namespace {

// A tile's text in either language's digits.
int numberOf(const QString &text)
{
    QString ascii;
    for (const QChar c : text) {
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            ascii.append(QChar('0' + (c.unicode() - 0x06F0)));
        else if (c.isDigit())
            ascii.append(c);
    }
    bool ok = false;
    const int n = ascii.toInt(&ok);
    return ok ? n : -1;
}

} // namespace

class TestTapFastMatch : public QObject
{
    Q_OBJECT

    // Tile name by the number it shows.
    static QHash<int, QString> readBoard(AppDriver &app)
    {
        QHash<int, QString> tiles;
        for (int k = 0; k < 25; ++k) {
            const QString name = QStringLiteral("playground/%1").arg(k);
            tiles.insert(
                numberOf(app.send({ { "cmd", "find" }, { "name", name } }).value("text").toString()), name);
        }
        return tiles;
    }

private slots:
    void wholeMatch_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::newRow("English") << false;
        QTest::newRow("Persian") << true;
    }

    void wholeMatch()
    {
        QFETCH(bool, persian);
        const QString lang = persian ? QStringLiteral("fa") : QStringLiteral("en");
        AppDriver app;
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));
        if (persian)
            QVERIFY2(app.switchToPersian(), qPrintable(app.log()));

        QVERIFY(app.waitForVisible(QStringLiteral("PlayButton")));
        const QString player = app.ownGamerTag();
        QVERIFY(!player.isEmpty());
        QVERIFY2(app.enterMatch(QStringLiteral("TapFast"), QStringLiteral("playground_tap_fast"),
                     QStringLiteral("playground/24")),
            qPrintable(app.log()));
        app.screenshot(QStringLiteral("tapfast-%1-start").arg(lang));

        const QHash<int, QString> tiles = readBoard(app);
        QCOMPARE(tiles.size(), 25);
        for (int n = 1; n <= 25; ++n)
            QVERIFY2(tiles.contains(n), qPrintable(QStringLiteral("no tile shows %1").arg(n)));

        // Find the numbers in order; buy the hint after the tenth. A tap that went astray resets
        // the board, and the player starts again from 1.
        bool hinted = false;
        QDeadlineTimer deadline(40000);
        while (!deadline.hasExpired() && app.page() == QLatin1String("playground_tap_fast")) {
            for (int n = 1; n <= 25 && app.page() == QLatin1String("playground_tap_fast"); ++n) {
                app.click(tiles.value(n));
                QThread::msleep(30);
                if (n == 10 && !hinted) {
                    hinted = true;
                    QVERIFY(app.click(QStringLiteral("pricePowerHint")));
                    QVERIFY(app.waitForVisible(QStringLiteral("YesOrNoDialog/Confirm")));
                    app.screenshot(QStringLiteral("tapfast-%1-hint-question").arg(lang));
                    QVERIFY(app.click(QStringLiteral("YesOrNoDialog/Confirm")));
                    QTest::qWait(700); // two numbers lit
                    app.screenshot(QStringLiteral("tapfast-%1-mid").arg(lang));
                    QVERIFY(!app.send({ { "cmd", "find" }, { "name", "pricePowerHint" } })
                                 .value("enabled")
                                 .toBool());
                }
            }
            QTest::qWait(500);
        }
        QVERIFY2(!deadline.hasExpired(), "the match did not end");

        // The lobby comes back with the result dialog and the awards.
        QVERIFY2(app.waitForPage(QStringLiteral("matchmaking"), 20000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("dialogWinner")));
        QTest::qWait(1500); // the awards count up
        app.screenshot(QStringLiteral("tapfast-%1-result").arg(lang));
        // The outcome is the player's own: the winner's tag decides whether the dialog must say
        // won, lost or draw and show that side's awards.
        const AppDriver::Result result = app.checkResult(player, persian);
        QVERIFY2(result.why.isEmpty(), qPrintable(result.why));
    }
};

QTEST_GUILESS_MAIN(TestTapFastMatch)
#include "tst_e2e_tapfast.moc"

// A whole Battle Brains match against the server's bots, from the main menu to the result, in
// English and in Persian: the player reads each question, taps the right answer, buys the
// rescue tube once, and races to the finish.

#include "AppDriver.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {

// Works on its own copy of the text and shifts the code points U+06F0 to U+06F9 onto '0' to '9',
// so U+06F7 becomes '7'. Other characters pass through, which lets the same parsing serve both
// languages.
QString latinDigits(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            c = QChar('0' + (c.unicode() - 0x06F0));
    }
    return text;
}

// The answer to "a op b = ?", or -1 when the text is no question.
int solve(const QString &question)
{
    // Compiled once and not anchored, so text around the question does not matter. In "12 × 3 = ?"
    // the groups are 12, × and 3.
    static const QRegularExpression form(QStringLiteral("(\\d+)\\s*([-+×÷])\\s*(\\d+)"));
    const auto m = form.match(latinDigits(question));
    if (!m.hasMatch())
        return -1;
    const int a = m.captured(1).toInt(), b = m.captured(3).toInt();
    const QString op = m.captured(2);
    if (op == QLatin1String("+"))
        return a + b;
    if (op == QLatin1String("-"))
        return a - b;
    if (op == QStringLiteral("×"))
        return a * b;
    // Division is the one operator left, since the pattern admits just four. A zero divisor gives
    // -1 instead of crashing the test, and callers read a result below zero as no question.
    return b ? a / b : -1;
}

} // namespace

class TestBattleBrainsMatch : public QObject
{
    Q_OBJECT

    static QString text(AppDriver &app, const QString &name)
    {
        return app.send({ { "cmd", "find" }, { "name", name } }).value("text").toString();
    }

    // Each call has its own AppDriver, and so its own data directory and a new guest. A failed
    // check returns from here at once, and the driver's destructor still ends the app and checks
    // its exit. The language also names the screenshots, which keeps the two runs apart.
    void wholeMatch(const QString &language)
    {
        AppDriver app;
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));
        if (language == QLatin1String("fa"))
            QVERIFY2(app.switchToPersian(), qPrintable(app.log()));

        QVERIFY(app.waitForVisible(QStringLiteral("PlayButton")));
        // Read while the main menu's header is on screen, because checkResult later compares this
        // tag with the winner's.
        const QString player = app.ownGamerTag();
        QVERIFY(!player.isEmpty());
        QVERIFY2(app.enterMatch(QStringLiteral("BattleBrains"), QStringLiteral("playground_battle_brains"),
                     QStringLiteral("LeftButtonBB")),
            qPrintable(app.log()));
        // The page can be up before its first question is. Until then solve gives -1 and the check
        // is tried again.
        QTRY_VERIFY_WITH_TIMEOUT(solve(text(app, QStringLiteral("txtQuestionBB"))) >= 0, 5000);
        QTest::qWait(300); // the page's fade-out ends
        app.screenshot(QStringLiteral("bb-start-") + language);
        for (const char *name : { "holder Character One", "holder Character Four", "stone one", "star four",
                 "text name player one", "RightTextBB", "LeftTextBB", "powerUpTube", "backButton" })
            QVERIFY2(app.send({ { "cmd", "find" }, { "name", name } }).value("found").toBool(), name);

        int answered = 0;
        bool tubeBought = false;
        QString last;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && app.page() == QLatin1String("playground_battle_brains")) {
            const QString question = text(app, QStringLiteral("txtQuestionBB"));
            // The question just answered is still showing. Waiting for a new text keeps one
            // question from being tapped and counted twice.
            if (question == last) {
                QThread::msleep(20);
                continue;
            }
            const int answer = solve(question);
            QVERIFY2(answer >= 0, qPrintable(question));
            const int left = latinDigits(text(app, QStringLiteral("LeftTextBB"))).toInt();
            const int right = latinDigits(text(app, QStringLiteral("RightTextBB"))).toInt();
            // Exactly one button must carry the answer. For 7 + 5 the pair 12 and 13 passes, while
            // 12 and 12, or 11 and 13, fails.
            QVERIFY2((left == answer) != (right == answer), qPrintable(question));
            app.click(left == answer ? QStringLiteral("LeftButtonBB") : QStringLiteral("RightButtonBB"));
            last = question;
            ++answered;
            if (answered == 19) {
                QTest::qWait(700); // the character runs on to 90 %
                app.screenshot(QStringLiteral("bb-near-finish-") + language);
            }
            // The purchase goes through a confirmation dialog, and the loop goes on once the tube
            // is visible. As last already holds the sixth question, that one is not answered again
            // after the pause.
            if (answered == 6 && !tubeBought) {
                QVERIFY(app.click(QStringLiteral("powerUpTube")));
                QVERIFY(app.waitForVisible(QStringLiteral("YesOrNoDialog/Confirm")));
                app.screenshot(QStringLiteral("bb-tube-question-") + language);
                QVERIFY(app.click(QStringLiteral("YesOrNoDialog/Confirm")));
                tubeBought = true;
                QTRY_VERIFY_WITH_TIMEOUT(
                    app.send({ { "cmd", "find" }, { "name", "rescueTube one" } }).value("visible").toBool(),
                    3000);
                QTest::qWait(600);
                app.screenshot(QStringLiteral("bb-mid-") + language);
            }
        }
        // The loop also ends when the page changes, so this tells a finished match from one that
        // ran out of its 60 seconds.
        QVERIFY2(!deadline.hasExpired(), "the match did not end");
        QVERIFY2(answered >= 20, qPrintable(QString::number(answered)));

        // The lobby comes back with the result dialog: the player, who never erred, won.
        QVERIFY2(app.waitForPage(QStringLiteral("matchmaking"), 20000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("dialogWinner")));
        QTest::qWait(1500); // the awards count up
        app.screenshot(QStringLiteral("bb-result-") + language);
        // The player's own win, with the winner's awards of the local server.
        const AppDriver::Result result = app.checkResult(player, language == QLatin1String("fa"));
        // Checked before the win itself, so that a failure prints the reason checkResult gives.
        QVERIFY2(result.why.isEmpty(), qPrintable(result.why));
        QVERIFY(result.won);
        // The test clicks nothing here: the app has to leave the lobby for the menu by itself.
        QVERIFY2(app.waitForPage(QStringLiteral("main_menu"), 30000), qPrintable(app.log()));
    }

private slots:
    void wholeMatchInEnglish() { wholeMatch(QStringLiteral("en")); }
    void wholeMatchInPersian() { wholeMatch(QStringLiteral("fa")); }
};

// The app under test is a process of its own, so the test needs just a core application and no
// display.
QTEST_GUILESS_MAIN(TestBattleBrainsMatch)
#include "tst_e2e_battlebrains.moc"

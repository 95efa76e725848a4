// A whole Quiz Wars match against the server's bots, from the main menu to the result, in
// English and in Persian: the player answers every question, buys the power-up on the first
// one, and the lobby shows the result. The server asks three questions per match here.

#include "AppDriver.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

class TestQuizWarsMatch : public QObject
{
    Q_OBJECT

    static QJsonObject find(AppDriver &app, const QString &name)
    {
        return app.send({ { "cmd", "find" }, { "name", name } });
    }

private slots:
    void initTestCase() { qputenv("LUMENO_QUIZWARS_QUESTIONS", "3"); }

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
        QVERIFY2(app.enterMatch(QStringLiteral("QuizWars"), QStringLiteral("playground_quiz_wars"), {}),
            qPrintable(app.log()));
        // The options appear one by one, then the question.
        QVERIFY(app.waitForVisible(QStringLiteral("Option holder3"), 10000));
        QVERIFY(app.waitForVisible(QStringLiteral("questionProvider"), 10000));
        app.screenshot(QStringLiteral("quizwars-%1-start").arg(lang));
        const QString question = find(app, QStringLiteral("question")).value("text").toString();
        const QRegularExpression script(
            persian ? QStringLiteral("[\\x{0600}-\\x{06FF}]") : QStringLiteral("^[^\\x{0600}-\\x{06FF}]+$"));
        QVERIFY2(question.contains(script), qPrintable(question)); // asked in the player's language

        // The power-up on the first question: two options turn red.
        QVERIFY(app.click(QStringLiteral("powerUpRemoveOptionButton")));
        QVERIFY(app.waitForVisible(QStringLiteral("YesOrNoDialog/Confirm")));
        QVERIFY(app.click(QStringLiteral("YesOrNoDialog/Confirm")));

        // Answer every question once its options take taps.
        QString answered;
        int answers = 0;
        bool midShot = false;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && app.page() == QLatin1String("playground_quiz_wars")) {
            const QString text = find(app, QStringLiteral("question")).value("text").toString();
            if (!text.isEmpty() && text != answered
                && find(app, QStringLiteral("Option holder0")).value("enabled").toBool()) {
                app.click(QStringLiteral("Option holder%1").arg(answers % 4));
                answered = text;
                ++answers;
                if (!midShot) {
                    QTest::qWait(900); // the avatar has landed
                    app.screenshot(QStringLiteral("quizwars-%1-mid").arg(lang));
                    midShot = true;
                }
            }
            QThread::msleep(150);
        }
        QVERIFY2(!deadline.hasExpired(), "the match did not end");
        QCOMPARE(answers, 3);

        // The lobby comes back with the result dialog and the awards.
        QVERIFY2(app.waitForPage(QStringLiteral("matchmaking"), 20000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("dialogWinner")));
        QTest::qWait(1500); // the awards count up
        app.screenshot(QStringLiteral("quizwars-%1-result").arg(lang));
        // The outcome is the player's own: the winner's tag decides whether the dialog must say
        // won, lost or draw and show that side's awards.
        const AppDriver::Result result = app.checkResult(player, persian);
        QVERIFY2(result.why.isEmpty(), qPrintable(result.why));
    }
};

QTEST_GUILESS_MAIN(TestQuizWarsMatch)
#include "tst_e2e_quizwars.moc"

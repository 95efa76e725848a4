// The real Quiz Wars engine talking to the real page controller: the page plays seat 1, the
// test plays the other seats; what the page sends is what the engine judges, and what the
// engine answers is what the page draws, through a whole match.

#include "MatchTestSupport.h"
#include "PageContext.h"
#include "QuizWarsEngine.h"
#include "games/quiz_wars/QuizWarsEventManager.h"
#include "protocol/records/QW_Data.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/YesOrNoDialog.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::QuestionBank;
using lumeno::server::QuizWarsEngine;

namespace {

// The one seat that the real page plays. It is also the only seat whose direct messages are kept,
// whose language is Persian and whose purchases can succeed, so moving it means moving those
// expectations too.
constexpr int kPageSeat = 1;
constexpr double kFrame = 1.0 / 60.0;

struct Match
{
    MatchFixture f;
    PageContext ctx { kPageSeat, 5 };
    // Three questions match the test's loop, and the price of 10 is what the power-up check later
    // subtracts from 100.
    QuizWarsEngine engine { { .questions = 3, .removePrice = 10, .seed = 3, .bank = nullptr, .bots = {} } };
    std::unique_ptr<QuizWarsEventManager> page;

    Match()
    {
        // The page's player speaks Persian, the others English.
        ctx.languages = { { 0, QStringLiteral("EN") }, { kPageSeat, QStringLiteral("FA") }, { 2, QStringLiteral("EN") },
            { 3, QStringLiteral("EN") } };
        LocalizationManager::LoadLocalizedText(QStringLiteral("FA"));
        DataClass settings = MatchFixture::settings(
            { 100, 101, 102, 103 }, { "zero", "one", "two", "three" }, kPageSeat, 100);
        engine.fillSettings(*settings.gameSettings);
        MatchFixture::shellStores(settings);
        SharedData::UserData::Coins = 100;
        DialogKit::hideAllForTests();
        f.onWrite = [this](const QByteArray &b) { engine.onPlayerMessage(ctx, kPageSeat, b); };
        page = std::make_unique<QuizWarsEventManager>();
        engine.start(ctx);
        deliver();
    }
    ~Match() { DialogKit::hideAllForTests(); }
    void deliver()
    {
        while (!ctx.toPage.isEmpty())
            f.listener->OnMessageReceived(ctx.toPage.takeFirst());
    }
    void frames(double seconds)
    {
        for (int i = 0; i < int(std::round(seconds / kFrame)); ++i)
            FrameClock::instance().step(kFrame);
    }
    void fire(int timer)
    {
        QVERIFY(ctx.timers.contains(timer));
        ctx.now += ctx.timers.take(timer);
        engine.onTimer(ctx, timer);
        deliver();
    }
    void other(int seat, int option)
    {
        QW_Data d;
        d.gameRequest = Codes::GAME_REQUEST_QW_SET_CHOICE;
        d.question.emplace().answer = option;
        engine.onPlayerMessage(ctx, seat, *JsonHelper::GetUtf8(d));
        deliver();
    }
};

} // namespace

class TestQuizWarsMatch : public QObject
{
    Q_OBJECT

private slots:
    void engineAndPagePlayAMatch();
};

void TestQuizWarsMatch::engineAndPagePlayAMatch()
{
    Match m;
    QList<int> expected = { 0, 0, 0, 0 };
    for (int q = 0; q < 3; ++q) {
        // The options the engine asked appear on the page one by one, in Persian.
        m.frames(3.0);
        QVERIFY(m.page->optionsTappable());
        const QuizWarsEngine::Asked &asked = m.engine.asked(kPageSeat);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(m.page->optionText(k), asked.option(k));
        m.fire(QuizWarsEngine::kRevealTimer);
        QCOMPARE(m.page->question(), asked.question->text);
        QVERIFY(m.page->question().contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))));
        QVERIFY(m.page->questionProvider().contains(asked.question->designer));

        if (q == 0) {
            // The power-up: the page asks, the engine charges and removes two wrong options.
            m.page->powerUpRemoveOptions();
            SharedResources::yesOrNoDialog->pressConfirm();
            m.deliver();
            QCOMPARE(m.ctx.coins, 90);
            int red = 0;
            for (int k = 0; k < 4; ++k) {
                if (m.page->backgroundColor(k) == QuizWarsEventManager::kWrongBackground) {
                    ++red;
                    // Here k counts from 0 and the right answer from 1, hence the shift.
                    QVERIFY(k + 1 != asked.right);
                }
            }
            QCOMPARE(red, 2);
        }

        // Seat 3 answers first and right, the page second and right, seat 0 wrong, seat 2 right.
        const int right = asked.right;
        // Each seat's right answer is looked up under that seat, not borrowed from the page's.
        m.other(3, m.engine.asked(3).right);
        m.page->tapOption(right - 1);
        m.deliver();
        QCOMPARE(m.page->statePlayer(kPageSeat), int(QuizWarsEventManager::FirstFlight));
        m.frames(1.0);
        // The engine picks the spot and the page turns it into a point, so this holds only if both
        // number options and spots alike.
        QCOMPARE(m.page->avatar(kPageSeat).position,
            m.page->spotPoint(right - 1, m.engine.rules().choice(kPageSeat).spot));
        QCOMPARE(m.page->frameColor(right - 1, m.engine.rules().choice(kPageSeat).spot), QColor("#00FFFF"));
        // The next option round is wrong for any right answer: 1 gives 2, and 4 wraps to 1.
        m.other(0, m.engine.asked(0).right % 4 + 1);
        m.other(2, m.engine.asked(2).right);
        // Everyone chose: the result is on the page.
        expected[3] += 4;
        // Points go by order among the right answers: 4, 3, 2. Seat 0 chose before seat 2 but was
        // wrong, so it uses up no place.
        expected[kPageSeat] += 3;
        expected[2] += 2;
        QStringList scores;
        for (int s : expected)
            scores << LocalizationManager::GetLocalizedNumber(s);
        QCOMPARE(m.page->scores(), scores);
        QCOMPARE(m.page->backgroundColor(right - 1), QuizWarsEventManager::kRightBackground);
        QVERIFY(!m.page->optionsTappable());
        m.fire(QuizWarsEngine::kNextTimer);
        // After the third question the match ends instead of going on to a cleared board, so the
        // reset is checked only twice.
        if (q < 2) {
            QCOMPARE(m.page->question(), QString());
            QCOMPARE(m.page->avatar(kPageSeat).position, m.page->homePoint(kPageSeat));
        }
    }
    QCOMPARE(m.ctx.winner, 3);
    // Three first places at 4 points make 12, written in Persian digits.
    QCOMPARE(m.page->scores().at(3), QStringLiteral("۱۲"));
}

QTEST_MAIN(TestQuizWarsMatch)
#include "tst_quizwarsmatch.moc"

// The Battle Brains page on the stepped frame clock with recording services: questions and
// their 120 ms delay, taps, verdict flashes, characters gliding, sinking and coming back,
// stars, the rescue tube and its price, names and the quit dialog.

#include "MatchTestSupport.h"
#include "games/battle_brains/BattleBrains.h"
#include "protocol/records/BB_Data.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/utilities/Utilities.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;
using BB = BattleBrains;

namespace {

// Each frame step lasts 10 ms, short enough to put a check on either side of the 120 ms question
// delay.
constexpr double kDt = 0.01;
constexpr double kStartX = 10.0;
constexpr double kStartY = 20.0;
// With a track of 300 units, one percent of progress is 3 units, so 20 % lies 60 units from the
// start.
constexpr double kStoneX = 310.0; // distance 300
constexpr double kHeight = 40.0;

// Right and left are the sides of the buttons, not right and wrong: "9 - 4 = ?" below has 6 on the
// right and the correct 5 on the left.
Question question(const QString &text, int right, int left)
{
    Question q;
    q.questionText = text;
    q.rightOption = right;
    q.leftOption = left;
    return q;
}

// The value is a percentage of the track, and the seat doubles as the lane that moves.
BB_Data progress(int seat, int value)
{
    BB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_BB_UPDATE_PROGRESS;
    Progresses &p = d.progresses.emplace();
    p.index = seat;
    p.value = value;
    return d;
}

// One message both judges the last answer, through the response, and names the next question by
// its index in the match's list. The default response 0 carries no verdict.
BB_Data ask(int index, int response = 0)
{
    BB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_BB_SET_QUESTION;
    d.question.emplace().index = index;
    d.response = response;
    return d;
}

// The position is the lane of the tube. The message matters only for a refusal, where it is the
// text shown to the player.
BB_Data tube(int gameRequest, int position, int response = 0, const QString &message = {})
{
    BB_Data d;
    d.gameRequest = gameRequest;
    d.position = position;
    d.response = response;
    d.message = message;
    return d;
}

// A four-seat match with three questions, the local player in seat `mySeat`.
struct Game
{
    // Declared before the page, so the page is destroyed first and the fixture it is registered
    // with outlives it.
    MatchFixture f;
    std::unique_ptr<BattleBrains> page;
    explicit Game(int mySeat = 0, int coins = 100, int price = 10)
    {
        // The match state, the price and the coins are global, so each Game sets them anew, and
        // does so before the page is built. Otherwise values from an earlier test could show up in
        // this one.
        MatchState::instance().setPlayerIDs(QList<int> { 100, 101, 102, 103 });
        MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("zero"), QStringLiteral("one_long_name"),
            QStringLiteral("eightchr"), QStringLiteral("sevench") });
        MatchState::instance().setPosition(mySeat);
        MatchState::instance().setQuestions(QList<Question> { question(QStringLiteral("7 + 5 = ?"), 12, 13),
            question(QStringLiteral("9 - 4 = ?"), 6, 5), question(QStringLiteral("6 × 7 = ?"), 42, 32) });
        MatchState::instance().setPowerUpPrice(QMap<QString, int> { { QStringLiteral("BB_TUBE"), price } });
        SharedData::UserData::Coins = coins;
        // Dialogs are shared as well. One left open by an earlier test would make a check for an
        // open dialog pass or fail wrongly.
        DialogKit::hideAllForTests();
        page = std::make_unique<BattleBrains>();
        // All lanes get the same geometry, so an expected position holds whichever lane a test
        // moves.
        for (int lane = 0; lane < BB::kLanes; ++lane)
            page->setLaneGeometry(lane, kStartX, kStartY, kStoneX, kHeight);
    }
    // This body runs before the members are destroyed, so the page still exists while its dialogs
    // are hidden.
    ~Game() { DialogKit::hideAllForTests(); }
    // The record goes through real JSON text, so a test also covers the page's decoding. It relies
    // on the page being the fixture's listener, which opening() checks.
    void feed(const BB_Data &d) { f.listener->OnMessageReceived(*JsonHelper::GetUtf8(d)); }
    static void seconds(double s)
    {
        // Rounding matters: the quotient of two doubles can land just below a whole number, and
        // cutting it off would drop a frame. 0.11 s must give 11 steps.
        for (int i = 0; i < qRound(s / kDt); ++i)
            FrameClock::instance().step(kDt);
    }
    // Decodes what the page has written so far, oldest first. Fields absent from the JSON can't be
    // told apart here from defaults, so tests that care about the exact message compare the raw
    // bytes in f.written.
    QList<BB_Data> sent() const
    {
        QList<BB_Data> out;
        for (const QByteArray &b : f.written)
            out.append(*JsonHelper::GetObject<BB_Data>(b));
        return out;
    }
};

} // namespace

// Tests share no members; each builds its own Game. A slot ending in _data supplies the rows for
// the slot of the same name, which then runs once per row with a fresh Game.
class TestBattleBrains : public QObject
{
    Q_OBJECT

private slots:
    void opening();
    void questionShowsAfterItsDelay();
    void tapsSendTheNumberOnTheButton_data();
    void tapsSendTheNumberOnTheButton();
    void verdictFlashesTheTappedButton_data();
    void verdictFlashesTheTappedButton();
    void charactersGlideToTheirProgress_data();
    void charactersGlideToTheirProgress();
    void droppedProgressSinksAndReturns();
    void starAtTheFinish();
    void tubeShownAndHidden();
    void tubeButton_data();
    void tubeButton();
    void undecodableMessagesAreDropped_data();
    void undecodableMessagesAreDropped();
    void backAsksBeforeLeaving();
};

void TestBattleBrains::opening()
{
    Game g(2, 100, 15);
    // Building the page is enough to register it as the listener; no further call is needed before
    // messages can arrive.
    QCOMPARE(g.f.listener, g.page.get());
    QCOMPARE(g.f.gameReadies, 1);
    // Names of eight characters or more are cut to seven and "...".
    QCOMPARE(g.page->names(), (QStringList { "zero", "one_lon...", "eightch...", "sevench" }));
    QCOMPARE(g.page->tubePrice(), 15);
    QCOMPARE(g.page->mySeat(), 2);
    for (int lane = 0; lane < BB::kLanes; ++lane) {
        QCOMPARE(g.page->distance(lane), 300.0);
        QCOMPARE(g.page->x(lane), kStartX);
        QCOMPARE(g.page->y(lane), kStartY);
        QVERIFY(!g.page->star(lane) && !g.page->tube(lane));
    }
    QVERIFY(g.page->questionText().isEmpty());
    QVERIFY(!g.page->answerable());
    // Before the first question the buttons do nothing.
    g.page->tapLeft();
    QVERIFY(g.f.written.isEmpty());
}

void TestBattleBrains::questionShowsAfterItsDelay()
{
    Game g;
    g.feed(ask(0));
    // The two waits bracket the delay: nothing after 0.11 s, the question after 0.13 s.
    g.seconds(0.11);
    QVERIFY(g.page->questionText().isEmpty());
    g.seconds(0.02);
    QCOMPARE(g.page->questionText(), QStringLiteral("7 + 5 = ?"));
    QCOMPARE(g.page->rightText(), QStringLiteral("12"));
    QCOMPARE(g.page->leftText(), QStringLiteral("13"));
    QVERIFY(g.page->answerable());
    // No verdict on the first question: no flash, no cue.
    QCOMPARE(g.page->leftFlash(), int(BB::White));
    QCOMPARE(g.page->rightFlash(), int(BB::White));
    QCOMPARE(g.f.plays(A::CorrectOptionSound) + g.f.plays(A::InCorrectOptionSound), 0);
    // Persian players read the options in Persian digits.
    LocalizationManager::LoadLocalizedText(QStringLiteral("FA"));
    // The language is loaded before the question arrives, so the digits of the options are formed
    // in the new language.
    g.feed(ask(2, BB::RIGHT_ANSWER));
    g.seconds(0.15);
    QCOMPARE(g.page->rightText(), QStringLiteral("۴۲"));
    QCOMPARE(g.page->leftText(), QStringLiteral("۳۲"));
    // The loaded language is global. Later tests compare English text, such as the title in
    // tubeButton(), so it has to be put back.
    LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
}

void TestBattleBrains::tapsSendTheNumberOnTheButton_data()
{
    QTest::addColumn<QString>("taps"); // L or R
    QTest::addColumn<QList<int>>("answers");
    QTest::newRow("left") << "L" << QList<int> { 13 };
    QTest::newRow("right") << "R" << QList<int> { 12 };
    // The page does not lock after an answer: three taps on one question give three messages, each
    // with the number of the button tapped.
    QTest::newRow("a tap after answering is sent again") << "RRL" << QList<int> { 12, 12, 13 };
}

void TestBattleBrains::tapsSendTheNumberOnTheButton()
{
    QFETCH(QString, taps);
    QFETCH(QList<int>, answers);
    Game g;
    g.feed(ask(0));
    // Longer than the delay, because taps do nothing until the question is shown.
    g.seconds(0.2);
    for (const QChar c : taps) {
        if (c == QLatin1Char('L'))
            g.page->tapLeft();
        else
            g.page->tapRight();
    }
    const QList<BB_Data> sent = g.sent();
    // The sizes are compared first, so the loop can't index past the expected answers.
    QCOMPARE(sent.size(), answers.size());
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(sent[i].gameRequest, Codes::GAME_REQUEST_BB_TAP_NUMBER);
        QCOMPARE(sent[i].question->answer, answers[i]);
    }
    // Only the action's fields travel.
    QCOMPARE(g.f.written.first(),
        QByteArray("{\"question\":{\"answer\":") + QByteArray::number(answers[0]) + "},\"gameRequest\":1}");
}

void TestBattleBrains::verdictFlashesTheTappedButton_data()
{
    QTest::addColumn<bool>("tapRight");
    QTest::addColumn<int>("response");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("correctCues");
    QTest::addColumn<int>("wrongCues");
    QTest::newRow("right answer on the right button") << true << BB::RIGHT_ANSWER << int(BB::Green) << 1 << 0;
    QTest::newRow("wrong answer on the left button") << false << BB::WRONG_ANSWER << int(BB::Red) << 0 << 1;
    // A reset is also a wrong answer to the player: same red flash, same cue.
    QTest::newRow("reset on the right button") << true << BB::RESET_PROGRESS << int(BB::Red) << 0 << 1;
    QTest::newRow("right answer on the left button") << false << BB::RIGHT_ANSWER << int(BB::Green) << 1 << 0;
}

void TestBattleBrains::verdictFlashesTheTappedButton()
{
    QFETCH(bool, tapRight);
    QFETCH(int, response);
    QFETCH(int, colour);
    QFETCH(int, correctCues);
    QFETCH(int, wrongCues);
    Game g;
    g.feed(ask(0));
    g.seconds(0.2);
    // The tap leaves a mark for its side. The verdict names no button, so this mark alone decides
    // which one flashes.
    tapRight ? g.page->tapRight() : g.page->tapLeft();
    g.feed(ask(1, response));
    // Read before any frame has run: the flash and the cue start with the message itself, not
    // after the question delay.
    const int tapped = tapRight ? g.page->rightFlash() : g.page->leftFlash();
    const int other = tapRight ? g.page->leftFlash() : g.page->rightFlash();
    QCOMPARE(tapped, colour);
    QCOMPARE(other, int(BB::White));
    QCOMPARE(g.f.plays(A::CorrectOptionSound), correctCues);
    QCOMPARE(g.f.plays(A::InCorrectOptionSound), wrongCues);
    // The old question stays until 120 ms after the message; the flash ends at 0.11 s.
    FrameClock::instance().step(0.105);
    QCOMPARE(tapRight ? g.page->rightFlash() : g.page->leftFlash(), colour);
    QCOMPARE(g.page->questionText(), QStringLiteral("7 + 5 = ?"));
    FrameClock::instance().step(0.01);
    QCOMPARE(g.page->rightFlash(), int(BB::White));
    QCOMPARE(g.page->leftFlash(), int(BB::White));
    QCOMPARE(g.page->questionText(), QStringLiteral("7 + 5 = ?"));
    FrameClock::instance().step(0.01);
    QCOMPARE(g.page->questionText(), QStringLiteral("9 - 4 = ?"));
    QCOMPARE(g.page->rightText(), QStringLiteral("6"));
    // The mark is cleared with its verdict: the next verdict without a tap lands on the left.
    g.feed(ask(2, BB::WRONG_ANSWER));
    QCOMPARE(g.page->leftFlash(), int(BB::Red));
    QCOMPARE(g.page->rightFlash(), int(BB::White));
}

void TestBattleBrains::charactersGlideToTheirProgress_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("x");
    QTest::newRow("20 %") << 20 << kStartX + 60.0;
    QTest::newRow("40 %") << 40 << kStartX + 120.0;
    // 60 % of 300 units is 180, so the lane ends at x = 190.
    QTest::newRow("60 %") << 60 << kStartX + 180.0;
}

void TestBattleBrains::charactersGlideToTheirProgress()
{
    QFETCH(int, value);
    QFETCH(double, x);
    Game g;
    // Progress arrives in steps of 20, as separate legs: for 60 the lane goes 10, 70, 130, 190. A
    // row's value must be a multiple of 20, or the last leg would stop short of it.
    for (int v = 20; v <= value; v += 20) {
        const double from = g.page->x(1);
        g.feed(progress(1, v));
        // 60 units at 120 a second: half a second.
        g.seconds(0.25);
        // The tolerance of 1.5 allows for one frame more or less, as a frame moves the lane 1.2
        // units.
        QVERIFY(qAbs(g.page->x(1) - (from + 30.0)) < 1.5);
        // 0.55 s in all for a leg of 0.5 s. The spare frames show that the lane stops at its
        // target and doesn't run past it.
        g.seconds(0.3);
    }
    QCOMPARE(g.page->x(1), x);
    QCOMPARE(g.page->laneProgress(1), value);
    QCOMPARE(g.page->state(1), int(BB::Running));
    QCOMPARE(g.page->y(1), kStartY);
    // The other lanes stay at the start.
    for (int lane : { 0, 2, 3 })
        QCOMPARE(g.page->x(lane), kStartX);
    QCOMPARE(g.f.plays(A::DrowningSound), 0);
}

void TestBattleBrains::droppedProgressSinksAndReturns()
{
    Game g;
    g.feed(progress(1, 60));
    // The 180 units take 1.5 s, so the lane is at rest before the drop.
    g.seconds(2.0);
    QCOMPARE(g.page->x(1), kStartX + 180.0);
    g.feed(progress(1, 0));
    // The state and the sound change on the message, before any frame runs.
    QCOMPARE(g.page->state(1), int(BB::Sinking));
    QCOMPARE(g.f.plays(A::DrowningSound), 1);
    // Straight down by its height (40 units, a third of a second), fading.
    g.seconds(0.2);
    QCOMPARE(g.page->x(1), kStartX + 180.0);
    // After 0.2 s it has sunk 24 of its 40 units, to about y = 44.
    QVERIFY(g.page->y(1) > kStartY + 20.0);
    QVERIFY(g.page->opacity(1) < 0.7 && g.page->opacity(1) > 0.5);
    // 0.35 s in all, just past the third of a second the sinking takes. The jump back to the start
    // happens between sinking and rising.
    g.seconds(0.15);
    QCOMPARE(g.page->state(1), int(BB::Returning));
    QCOMPARE(g.page->x(1), kStartX);
    // Up at the start, fading back in.
    g.seconds(0.4);
    // The lane counts as running once it is up again; full opacity is checked only later.
    QCOMPARE(g.page->state(1), int(BB::Running));
    QCOMPARE(g.page->y(1), kStartY);
    g.seconds(0.5);
    QCOMPARE(g.page->opacity(1), 1.0);
    // And there it stays.
    g.seconds(2.0);
    QCOMPARE(g.page->x(1), kStartX);
    QCOMPARE(g.page->y(1), kStartY);
    QCOMPARE(g.f.plays(A::DrowningSound), 1);
    // A drop while it is already going down plays nothing more.
    g.feed(progress(1, 10));
    g.seconds(0.05);
    g.feed(progress(1, 0));
    QCOMPARE(g.f.plays(A::DrowningSound), 2);
    // No frame has run since the drop, so the lane is still sinking. Going to 5 and back to 0 is a
    // new drop in value, yet the sound count must stay at 2.
    g.feed(progress(1, 5));
    g.feed(progress(1, 0));
    QCOMPARE(g.f.plays(A::DrowningSound), 2);
}

void TestBattleBrains::starAtTheFinish()
{
    Game g;
    g.feed(progress(3, 95));
    g.seconds(0.05);
    QVERIFY(!g.page->star(3));
    g.feed(progress(3, 100));
    g.seconds(0.02);
    // The star follows the progress, not the position: at this moment the lane has covered less
    // than 10 of its 300 units.
    QVERIFY(g.page->star(3));
    for (int lane : { 0, 1, 2 })
        QVERIFY(!g.page->star(lane));
    // The whole track takes 2.5 s at 120 units a second.
    g.seconds(3.0);
    QCOMPARE(g.page->x(3), kStoneX);
}

void TestBattleBrains::tubeShownAndHidden()
{
    Game g;
    g.feed(tube(Codes::GAME_REQUEST_BB_POWERUP_TUBE, 2, Codes::RESPONSE_OK));
    QVERIFY(g.page->tube(2));
    for (int lane : { 0, 1, 3 })
        QVERIFY(!g.page->tube(lane));
    g.feed(tube(Codes::GAME_REQUEST_BB_POWERUP_REMOVE_TUBE, 2));
    QVERIFY(!g.page->tube(2));
    // A refusal shows the server's text for two seconds and no tube.
    g.feed(tube(Codes::GAME_REQUEST_BB_POWERUP_TUBE, 0, Codes::RESPONSE_NOK, QStringLiteral("No tube now.")));
    QVERIFY(!g.page->tube(0));
    QCOMPARE(g.f.toasts, (QList<QPair<QString, double>> { { QStringLiteral("No tube now."), 2.0 } }));
    // A refusal without text shows no empty toast, so the count stays at the one from before.
    g.feed(tube(Codes::GAME_REQUEST_BB_POWERUP_TUBE, 0, Codes::RESPONSE_NOK));
    QCOMPARE(g.f.toasts.size(), 1);
    // Lanes that are not there change nothing.
    g.feed(tube(Codes::GAME_REQUEST_BB_POWERUP_TUBE, 7, Codes::RESPONSE_OK));
    g.feed(tube(Codes::GAME_REQUEST_BB_POWERUP_REMOVE_TUBE, -1));
    for (int lane = 0; lane < BB::kLanes; ++lane)
        QVERIFY(!g.page->tube(lane));
}

void TestBattleBrains::tubeButton_data()
{
    QTest::addColumn<int>("coins");
    QTest::addColumn<int>("price");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("confirm");
    // The page asks only when the player has more coins than the price: 10 coins for a price of 10
    // are refused, 11 are enough.
    QTest::newRow("coins equal to the price: too few") << 10 << 10 << false << false;
    QTest::newRow("fewer coins than the price") << 3 << 10 << false << false;
    QTest::newRow("one coin more, confirmed") << 11 << 10 << true << true;
    QTest::newRow("plenty, answered no") << 500 << 10 << true << false;
}

void TestBattleBrains::tubeButton()
{
    QFETCH(int, coins);
    QFETCH(int, price);
    QFETCH(bool, asks);
    QFETCH(bool, confirm);
    Game g(0, coins, price);
    g.page->tapTube();
    QCOMPARE(g.f.plays(A::TabButtonSound), 1);
    // The pointer may be null if no dialog has been made yet; that counts as not showing.
    QCOMPARE(SharedResources::yesOrNoDialog ? SharedResources::yesOrNoDialog->IsShowing() : false, asks);
    if (!asks) {
        QCOMPARE(g.f.toasts,
            (QList<QPair<QString, double>> {
                { LocalizationManager::GetLocalizedValue(QStringLiteral("LowCoins")), 1.0 } }));
        QVERIFY(g.f.written.isEmpty());
        // The rest needs an open dialog, which a refused tap doesn't give.
        return;
    }
    QCOMPARE(SharedResources::yesOrNoDialog->title(),
        QStringLiteral("Do you want to use this power up for %1 coins?").arg(price));
    if (confirm)
        SharedResources::yesOrNoDialog->pressConfirm();
    else
        SharedResources::yesOrNoDialog->pressCancel();
    QCOMPARE(g.f.written.size(), confirm ? 1 : 0);
    // The request travels alone, with neither the seat nor the price.
    if (confirm)
        QCOMPARE(g.f.written.first(), QByteArray("{\"gameRequest\":4}"));
    // The button stays usable: the next tap asks again.
    g.page->tapTube();
    QVERIFY(SharedResources::yesOrNoDialog->IsShowing());
    // At least two, for the two taps on the tube button; the same sound played in between does not
    // fail the test.
    QCOMPARE(g.f.plays(A::TabButtonSound) >= 2, true);
}

// The first three bodies can't be decoded into the record. The last three can, but they name a
// lane or a question outside the four lanes and three questions of the match.
void TestBattleBrains::undecodableMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not JSON") << QByteArray("{\"gameRequest\":2,");
    QTest::newRow("an array") << QByteArray("[2]");
    QTest::newRow("wrong type") << QByteArray("{\"gameRequest\":2,\"progresses\":\"far\"}");
    QTest::newRow("progress for no lane")
        << QByteArray("{\"gameRequest\":2,\"progresses\":{\"index\":9,\"value\":50}}");
    QTest::newRow("a question not in the list")
        << QByteArray("{\"gameRequest\":3,\"question\":{\"index\":40}}");
    QTest::newRow("a negative question") << QByteArray("{\"gameRequest\":3,\"question\":{\"index\":-1}}");
}

void TestBattleBrains::undecodableMessagesAreDropped()
{
    QFETCH(QByteArray, body);
    Game g;
    g.feed(progress(0, 40));
    // The bad message lands before the glide to 40 % has begun. The lane must still reach x = 130,
    // so a dropped message leaves earlier progress alone.
    g.f.listener->OnMessageReceived(body);
    g.seconds(2.0);
    QCOMPARE(g.page->x(0), kStartX + 120.0);
    // Two seconds are well past the delay, so a question wrongly accepted would be visible by now.
    QVERIFY(g.page->questionText().isEmpty());
    // The page goes on with the next good message.
    g.feed(ask(1));
    g.seconds(0.15);
    QCOMPARE(g.page->questionText(), QStringLiteral("9 - 4 = ?"));
}

void TestBattleBrains::backAsksBeforeLeaving()
{
    Game g;
    g.page->back();
    QCOMPARE(g.f.plays(A::TabButtonSound), 1);
    QVERIFY(g.page->quitDialogVisible());
    g.page->cancelQuit();
    QVERIFY(!g.page->quitDialogVisible());
    // Neither opening nor cancelling the dialog ends the connection; only confirming does, and
    // only once.
    QCOMPARE(g.f.disconnects, 0);
    g.page->back();
    g.page->confirmQuit();
    QCOMPARE(g.f.disconnects, 1);
}

// No display is needed: the page is a controller read through its values, so a core application
// will do. The moc include below is required because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestBattleBrains)
#include "tst_battlebrains.moc"

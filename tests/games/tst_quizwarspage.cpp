// The Quiz Wars page on the stepped frame clock with recording services: the options one after
// another and taps only from the fourth, the avatars' flights, the power-up's coin check and
// answers, the result's colours, the countdown's cue, the board's reset, the seat plates and
// the avatars' download.

#include "MatchTestSupport.h"
#include "games/quiz_wars/QuizWarsEventManager.h"
#include "protocol/records/QW_Data.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/YesOrNoDialog.h"

#include "match/common/WinnerAvatar.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QTest>

#include <cmath>

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;
using Page = QuizWarsEventManager;

namespace {

// A fresh page is built for each test or data row on a fixture that records what the page writes,
// plays, toasts and requests. Helpers build a message as a record, Game::feed() turns it into JSON
// and hands it to the page's listener, and time passes by stepping the frame clock, so a delay is
// an exact number of frames. The outcome is read from the page's getters and the fixture's
// records. Page methods count options from 0 while answers and choices in messages count from 1,
// so tests shift by one between them. Tests that need taps or a running countdown call
// openQuestion() first.
constexpr double kFrame = 1.0 / 60.0;

// Four different texts, so a mix-up in their order would show. No question text is set here,
// because that arrives in a message of its own.
QW_Data options()
{
    QW_Data d;
    d.gameRequest = Codes::GAME_REQUEST_QW_SHOW_OPTIONS;
    Question &q = d.question.emplace();
    q.option1 = QStringLiteral("Canberra");
    q.option2 = QStringLiteral("Sydney");
    q.option3 = QStringLiteral("Perth");
    q.option4 = QStringLiteral("Hobart");
    return d;
}

// Carries the question's text and its designer but no options. Its arrival is what starts the
// countdown.
QW_Data text()
{
    QW_Data d;
    d.gameRequest = Codes::GAME_REQUEST_QW_SET_QUESTION;
    Question &q = d.question.emplace();
    q.questionText = QStringLiteral("What is the capital of Australia?");
    q.providerName = QStringLiteral("Nora");
    return d;
}

// Each entry is seat, option, spot: seats and spots count from 0, options from 1. So { 2, 3, 0 }
// puts seat 2 on the first spot of the third option, which the page's methods call spotPoint(2,
// 0).
QW_Data choices(const QList<QW_Choice> &list)
{
    QW_Data d;
    d.gameRequest = Codes::GAME_REQUEST_QW_SYNC_CHOICES;
    d.choices = list;
    return d;
}

// The answer counts from 1, and 0 stands for a result without an answer. Scores are listed by
// seat.
QW_Data result(int answer, const QList<int> &scores = { 4, 0, 3, 0 })
{
    QW_Data d;
    d.gameRequest = Codes::GAME_REQUEST_QW_BROADCAST_RESULT;
    d.scores = scores;
    d.question.emplace().answer = answer;
    return d;
}

// One page with its surroundings, seen from seat 0. The page is declared after the fixture, so it
// is destroyed first, while the fixture it talks to still exists.
struct Game
{
    MatchFixture f;
    std::unique_ptr<Page> page;
    // The stores are filled before the page is made, so that it starts with the names, the price
    // and the coins of this test. Dialogs are shared between tests, so one left open by an earlier
    // test is hidden first.
    explicit Game(int coins = 500, int price = 100)
    {
        MatchState::instance().setPlayerIDs(QList<int> { 100, 101, 102, 103 });
        MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("averylongname"), QStringLiteral("b"),
            QStringLiteral("c"), QStringLiteral("d") });
        MatchState::instance().setPosition(0);
        MatchState::instance().setPowerUpPrice(QMap<QString, int> { { Page::kRemovePriceKey, price } });
        SharedData::UserData::Coins = coins;
        DialogKit::hideAllForTests();
        page = std::make_unique<Page>();
    }
    ~Game() { DialogKit::hideAllForTests(); }
    // Goes through JSON and the registered listener, so parsing is tested along with the page's
    // reaction.
    void feed(const QW_Data &d) { f.listener->OnMessageReceived(*JsonHelper::GetUtf8(d)); }
    // Rounding matters: 2.95 s divided by a frame may come out a hair under 177, and cutting it
    // off would lose a frame and shift the timing checks.
    static void run(double seconds)
    {
        for (int i = 0; i < int(std::round(seconds / kFrame)); ++i)
            FrameClock::instance().step(kFrame);
    }
    // Options shown and tappable, the question asked.
    void openQuestion()
    {
        // The text comes after the 3 s reveal, so the countdown is still full when this returns
        // and a test can count its seconds from there.
        feed(options());
        run(3.0);
        feed(text());
    }
    // Decodes everything written since the page was made, oldest first, so last() is the newest
    // message.
    QList<QW_Data> sent() const
    {
        QList<QW_Data> out;
        for (const QByteArray &b : f.written)
            out.append(*JsonHelper::GetObject<QW_Data>(b));
        return out;
    }
    // Counts the texts that have appeared, without checking which ones. The caller checks the
    // order where it matters.
    int shown() const
    {
        int n = 0;
        for (int k = 0; k < 4; ++k)
            n += page->optionTextShown(k) ? 1 : 0;
        return n;
    }
};

} // namespace

// Each slot with a twin ending in _data runs once per row of that twin, with a new Game each time.
class TestQuizWarsPage : public QObject
{
    Q_OBJECT

private slots:
    void opening();
    void optionsOneAfterAnother_data();
    void optionsOneAfterAnother();
    void everyTapIsSent();
    void questionTextAndDesigner();
    void choiceFlightAndMove();
    void choicesThatNameNoSpotAreDropped();
    void powerUpCoins_data();
    void powerUpCoins();
    void powerUpAnswers_data();
    void powerUpAnswers();
    void resultColours_data();
    void resultColours();
    void countdownCueOnce();
    void showOptionsResetsTheBoard();
    void mirroredLayout();
    void platesAndBack();
    void avatarRetries();
    void garbageIsDropped();
};

void TestQuizWarsPage::opening()
{
    Game g;
    QCOMPARE(g.f.listener, g.page.get());
    QCOMPARE(g.f.gameReadies, 1);
    // The 13 characters of the first name are cut to 7 and three dots, 10 in all, while a short
    // name stays whole.
    QCOMPARE(g.page->playerNames().first(), QStringLiteral("averylo..."));
    QCOMPARE(g.page->playerNames().at(1), QStringLiteral("b"));
    QCOMPARE(g.page->powerUpPrice(), 100);
    QCOMPARE(g.page->question(), QString());
    QVERIFY(!g.page->optionsTappable());
    QCOMPARE(g.page->scores(), (QStringList { "0", "0", "0", "0" }));
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(g.page->backgroundColor(k), QColor("#803818"));
        QVERIFY(!g.page->optionButtonVisible().at(k).toBool());
    }
    // Taps before any options send nothing.
    g.page->tapOption(0);
    QVERIFY(g.f.written.isEmpty());
}

// The rows sit on both sides of each limit: 1.4 s is 84 frames and shows nothing, 1.5 s is 90
// frames and shows the first. At 2.95 s, three frames before the fourth option, taps must still be
// refused.
void TestQuizWarsPage::optionsOneAfterAnother_data()
{
    QTest::addColumn<double>("after");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("tappable");
    QTest::newRow("1.4 s") << 1.4 << 0 << false;
    QTest::newRow("1.5 s: the first") << 1.5 << 1 << false;
    QTest::newRow("2.0 s: the second") << 2.0 << 2 << false;
    QTest::newRow("2.5 s: the third") << 2.5 << 3 << false;
    QTest::newRow("2.95 s") << 2.95 << 3 << false;
    QTest::newRow("3.0 s: the fourth, and taps") << 3.0 << 4 << true;
}

void TestQuizWarsPage::optionsOneAfterAnother()
{
    QFETCH(double, after);
    QFETCH(int, shown);
    QFETCH(bool, tappable);
    Game g;
    g.feed(options());
    Game::run(after);
    QCOMPARE(g.shown(), shown);
    // Options must appear in order from the first, so the first `shown` buttons are the visible
    // ones.
    for (int k = 0; k < shown; ++k)
        QVERIFY(g.page->optionButtonVisible().at(k).toBool());
    if (shown > 0)
        QCOMPARE(g.page->optionText(0), QStringLiteral("Canberra"));
    QCOMPARE(g.page->optionsTappable(), tappable);
    // The tap is on the second option, which is already visible at 2.0 s. It must still send
    // nothing until all four are there.
    g.page->tapOption(1);
    QCOMPARE(g.f.written.size(), tappable ? 1 : 0);
}

void TestQuizWarsPage::everyTapIsSent()
{
    Game g;
    g.openQuestion();
    // Taken after the question has opened, so that the four clicks are counted from here whatever
    // has played before.
    const int clicks = g.f.plays(A::TabButtonSound);
    QSignalSpy pressed(g.page.get(), &Page::optionPressed);
    // Option 2 is tapped twice in a row on purpose: the page neither drops a repeat nor locks
    // after the first choice. Each tap sends its index plus one, so 2, 2, 0, 3 become 3, 3, 1, 4.
    for (int k : { 2, 2, 0, 3 })
        g.page->tapOption(k);
    QList<int> answers;
    for (const QW_Data &d : g.sent()) {
        QCOMPARE(d.gameRequest, Codes::GAME_REQUEST_QW_SET_CHOICE);
        answers.append(d.question->answer);
    }
    QCOMPARE(answers, (QList<int> { 3, 3, 1, 4 }));
    QCOMPARE(g.f.plays(A::TabButtonSound), clicks + 4);
    QCOMPARE(pressed.size(), 4);
    // The signal carries the index from 0, unlike the message, which carries 3 for the same tap.
    QCOMPARE(pressed.at(0).at(0).toInt(), 2);
    // Only the answer travels.
    QCOMPARE(QString::fromUtf8(g.f.written.first()),
        QStringLiteral(R"({"question":{"answer":3},"gameRequest":4})"));
}

// The text is fed without waiting for the reveal, which shows that the countdown starts with the
// text and not with the fourth option.
void TestQuizWarsPage::questionTextAndDesigner()
{
    Game g;
    g.feed(options());
    QVERIFY(!g.page->questionProviderVisible());
    g.feed(text());
    QCOMPARE(g.page->question(), QStringLiteral("What is the capital of Australia?"));
    QVERIFY(g.page->timerRunning());
    QVERIFY(g.page->questionProviderVisible());
    QCOMPARE(g.page->questionProvider(), QStringLiteral("Designed by Nora"));
    // A designer alone leaves the text and the countdown as they are.
    QW_Data designer;
    // questionText stays unset in this message. An unset field means no change, so the page must
    // not blank the question.
    designer.gameRequest = Codes::GAME_REQUEST_QW_SET_QUESTION;
    designer.question.emplace().providerName = QStringLiteral("Sam");
    g.feed(designer);
    QCOMPARE(g.page->question(), QStringLiteral("What is the capital of Australia?"));
    QCOMPARE(g.page->questionProvider(), QStringLiteral("Designed by Sam"));
}

// Follows one avatar frame by frame from its home to a spot and then on to another, since the
// speed limits and the moment of framing can't be seen from the end state alone.
void TestQuizWarsPage::choiceFlightAndMove()
{
    Game g;
    g.openQuestion();
    const QPointF home = g.page->homePoint(2);
    // Option 3 in the message is index 2 here, and the spot is the same 0 in both.
    const QPointF spot30 = g.page->spotPoint(2, 0);
    g.feed(choices({ { 2, 3, 0 } }));
    QCOMPARE(g.page->statePlayer(2), int(Page::FirstFlight));
    QCOMPARE(g.page->avatar(2).position, home); // moves with the frames
    double lastDistance = QLineF(home, spot30).length();
    int frames = 0;
    // The limit of 600 frames, 10 s, ends the loop if the avatar never arrives, and the frame
    // count below then fails instead of the test hanging.
    while (g.page->statePlayer(2) != Page::AtRest && frames < 600) {
        const QPointF before = g.page->avatar(2).position;
        const double scaleBefore = g.page->avatar(2).scale;
        FrameClock::instance().step(kFrame);
        ++frames;
        // At most 650 units and 2 of scale a second.
        QVERIFY(QLineF(before, g.page->avatar(2).position).length() <= 650.0 * kFrame + 1e-9);
        QVERIFY(scaleBefore - g.page->avatar(2).scale <= 2.0 * kFrame + 1e-9);
        const double d = QLineF(g.page->avatar(2).position, spot30).length();
        // The avatar must come nearer with every frame, so overshooting or a detour fails. Zero is
        // allowed for the frame that lands.
        QVERIFY(d < lastDistance || d == 0.0);
        lastDistance = d;
        if (g.page->statePlayer(2) != Page::AtRest)
            QCOMPARE(g.page->frameColor(2, 0), QColor(Qt::white)); // framed only on arrival
    }
    // Distance alone sets the length of the flight: a path of 300 units, for example, would take
    // 28 frames, as 300 / 10.83 is 27.7. Shrinking from 1.0 to 0.4 must not make it longer.
    QCOMPARE(frames, int(std::ceil(QLineF(home, spot30).length() / (650.0 * kFrame))));
    // An exact match, so the last step has to snap to the spot rather than stop close to it.
    QCOMPARE(g.page->avatar(2).position, spot30);
    QCOMPARE(g.page->avatar(2).scale, 0.4);
    QCOMPARE(g.page->frameColor(2, 0), QColor("#F91662"));
    // The other seats stayed home.
    QCOMPARE(g.page->avatar(0).position, g.page->homePoint(0));

    // Seat 2 changes its mind: the old frame whitens at once; the avatar moves without rescaling.
    g.feed(choices({ { 2, 1, 1 } }));
    // A seat that already has a spot goes to Moving instead of FirstFlight, which is why its scale
    // stays at 0.4 throughout.
    QCOMPARE(g.page->statePlayer(2), int(Page::Moving));
    QCOMPARE(g.page->frameColor(2, 0), QColor(Qt::white));
    const QPointF spot11 = g.page->spotPoint(0, 1);
    frames = 0;
    while (g.page->statePlayer(2) != Page::AtRest && frames < 600) {
        FrameClock::instance().step(kFrame);
        ++frames;
        QCOMPARE(g.page->avatar(2).scale, 0.4);
    }
    QCOMPARE(g.page->avatar(2).position, spot11);
    QCOMPARE(g.page->frameColor(0, 1), QColor("#F91662"));
    QCOMPARE(g.page->choice(2).option, 1);
    QCOMPARE(g.page->choice(2).spot, 1);

    // The same choice again changes nothing.
    g.feed(choices({ { 2, 1, 1 }, { 0, 1, 0 } }));
    QCOMPARE(g.page->statePlayer(2), int(Page::AtRest));
    QCOMPARE(g.page->statePlayer(0), int(Page::FirstFlight));
}

void TestQuizWarsPage::choicesThatNameNoSpotAreDropped()
{
    Game g;
    g.openQuestion();
    // Each entry breaks one limit and keeps the others: seats 4 and -1, options 0 and 5, spots 4
    // and -1. Valid are seats 0 to 3, options 1 to 4 and spots 0 to 3.
    g.feed(choices({ { 4, 1, 0 }, { -1, 1, 0 }, { 1, 0, 0 }, { 1, 5, 0 }, { 1, 2, 4 }, { 1, 2, -1 } }));
    for (int s = 0; s < 4; ++s)
        QCOMPARE(g.page->statePlayer(s), int(Page::AtRest));
    // A second of frames gives a wrongly accepted choice time to move its avatar.
    Game::run(1.0);
    for (int s = 0; s < 4; ++s)
        QCOMPARE(g.page->avatar(s).position, g.page->homePoint(s));
}

// The player must have more coins than the price, not just as many, so 100 and 101 lie on either
// side of the limit.
void TestQuizWarsPage::powerUpCoins_data()
{
    QTest::addColumn<int>("coins");
    QTest::addColumn<bool>("asks");
    QTest::newRow("100 coins, price 100: too few") << 100 << false;
    QTest::newRow("101 coins, price 100: asks") << 101 << true;
    QTest::newRow("no coins") << 0 << false;
}

void TestQuizWarsPage::powerUpCoins()
{
    QFETCH(int, coins);
    QFETCH(bool, asks);
    Game g(coins, 100);
    g.openQuestion();
    g.page->powerUpRemoveOptions();
    // The button clicks whether or not there are enough coins.
    QCOMPARE(g.f.plays(A::TabButtonSound), 1);
    // The shared dialog may not have been created yet when nothing was asked, so a null pointer
    // counts as not showing.
    QCOMPARE(SharedResources::yesOrNoDialog ? SharedResources::yesOrNoDialog->IsShowing() : false, asks);
    if (!asks) {
        QCOMPARE(g.f.toasts.size(), 1);
        QCOMPARE(g.f.toasts.first().first, QStringLiteral("You do not have enough coins"));
        QCOMPARE(g.f.toasts.first().second, 1.0);
        QVERIFY(g.f.written.isEmpty()); // never reaches the server
        return;
    }
    QVERIFY(g.f.toasts.isEmpty());
    QCOMPARE(SharedResources::yesOrNoDialog->title(),
        QStringLiteral("Do you want to use this power up for 100 coins?"));
    // Opening the dialog sends nothing; the request goes out on confirming. It carries no price.
    QVERIFY(g.f.written.isEmpty());
    SharedResources::yesOrNoDialog->pressConfirm();
    QCOMPARE(g.f.written.size(), 1);
    QCOMPARE(QString::fromUtf8(g.f.written.first()), QStringLiteral(R"({"gameRequest":6})"));
}

// Unlike answers, removed options count from 0 in the message too, so [0, 3] marks the first and
// the last. An index out of range, such as 9, is skipped and the valid one beside it still counts.
void TestQuizWarsPage::powerUpAnswers_data()
{
    QTest::addColumn<int>("response");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("red"); // options (from 0) marked red
    QTest::newRow("granted [0, 3]") << 100 << QList<int> { 0, 3 } << QString() << QList<int> { 0, 3 };
    QTest::newRow("granted [1, 2]") << 100 << QList<int> { 1, 2 } << QString() << QList<int> { 1, 2 };
    QTest::newRow("granted, one out of range") << 100 << QList<int> { 2, 9 } << QString() << QList<int> { 2 };
    QTest::newRow("refused with a message")
        << -1 << QList<int> {} << QStringLiteral("Not enough coins.") << QList<int> {};
}

void TestQuizWarsPage::powerUpAnswers()
{
    QFETCH(int, response);
    QFETCH(QList<int>, removed);
    QFETCH(QString, message);
    QFETCH(QList<int>, red);
    Game g;
    g.openQuestion();
    QW_Data d;
    d.gameRequest = Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS;
    d.response = response;
    // An empty list or a null message leaves the field unset, so the refusal has no removeOptions
    // and the grants have no message.
    if (!removed.isEmpty())
        d.removeOptions = removed;
    if (!message.isNull())
        d.message = message;
    g.feed(d);
    for (int k = 0; k < 4; ++k) {
        const bool isRed = red.contains(k);
        QCOMPARE(g.page->markerColor(k), isRed ? QColor("#F22A47") : QColor(Qt::transparent));
        QCOMPARE(g.page->backgroundColor(k), isRed ? QColor("#A51138") : QColor("#803818"));
    }
    // Removed options stay tappable.
    QVERIFY(g.page->optionsTappable());
    if (!red.isEmpty()) {
        g.page->tapOption(red.first());
        // The tap goes out with the usual shift by one, even for an option marked red: index 0 is
        // sent as 1.
        QCOMPARE(g.sent().last().question->answer, red.first() + 1);
    }
    QCOMPARE(g.f.toasts.size(), message.isNull() ? 0 : 1);
    // A message from the server stays for 2 s, against 1 s for the page's own toast about coins.
    if (!message.isNull())
        QCOMPARE(g.f.toasts.first(), qMakePair(message, 2.0));
}

void TestQuizWarsPage::resultColours_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("answer 2") << 2;
    QTest::newRow("answer 4") << 4;
    QTest::newRow("no answer") << 0;
}

void TestQuizWarsPage::resultColours()
{
    QFETCH(int, answer);
    Game g;
    g.openQuestion();
    // Two seconds bring the fill down to about 0.74, so the 1.0 expected after the result proves
    // that it was refilled.
    Game::run(2.0);
    g.feed(result(answer, { 7, 0, 12, 3 }));
    QCOMPARE(g.page->scores(), (QStringList { "7", "0", "12", "3" }));
    QVERIFY(!g.page->timerRunning());
    QCOMPARE(g.page->timerFill(), 1.0);
    for (int k = 0; k < 4; ++k) {
        // The answer is one more than the index: answer 2 makes index 1 green and the other three
        // red. With answer 0 the board keeps its resting colours.
        const QColor marker = answer == 0 ? QColor(Qt::transparent)
            : k == answer - 1             ? QColor("#71D331")
                                          : QColor("#F22A47");
        const QColor background = answer == 0 ? QColor("#803818")
            : k == answer - 1                 ? QColor("#429B08")
                                              : QColor("#A51138");
        QCOMPARE(g.page->markerColor(k), marker);
        QCOMPARE(g.page->backgroundColor(k), background);
    }
    // A result without an answer still updates the scores and stops the countdown, but leaves the
    // options open, so the tap below is sent.
    QCOMPARE(g.page->optionsTappable(), answer == 0);
    g.page->tapOption(0);
    QCOMPARE(g.f.written.size(), answer == 0 ? 1 : 0);
}

void TestQuizWarsPage::countdownCueOnce()
{
    Game g;
    g.openQuestion();
    // The fill drops by 1/7.8 a second; below 0.1 (after about 7 s) the cue plays, once.
    Game::run(6.9);
    QCOMPARE(g.f.plays(A::EndLoadingSound), 0);
    QVERIFY(g.page->timerRunning());
    QVERIFY(std::abs(g.page->timerFill() - (1.0 - 6.9 / 7.8)) < 1e-6);
    Game::run(0.2);
    QCOMPARE(g.f.plays(A::EndLoadingSound), 1);
    QVERIFY(!g.page->timerRunning());
    // Long enough for the fill to pass zero if it were still running, which could set off the cue
    // again.
    Game::run(5.0);
    QCOMPARE(g.f.plays(A::EndLoadingSound), 1);
    QVERIFY(g.f.written.isEmpty()); // the countdown sends nothing
    // The next question's text starts it again.
    g.feed(result(1));
    // The 3 s of reveal in here don't count towards the cue, because the countdown starts with the
    // text at its end.
    g.openQuestion();
    Game::run(7.5);
    QCOMPARE(g.f.plays(A::EndLoadingSound), 2);
}

void TestQuizWarsPage::showOptionsResetsTheBoard()
{
    Game g;
    g.openQuestion();
    g.feed(choices({ { 0, 2, 0 }, { 3, 4, 1 } }));
    // Both avatars need time to land, since a frame gets its seat's colour on arrival.
    Game::run(1.5);
    g.feed(result(2));
    // The result recolours the plates but leaves the frames in their seats' colours, orange for
    // seat 0 and green for seat 3.
    QCOMPARE(g.page->frameColor(1, 0), QColor("#F7931E"));
    QCOMPARE(g.page->frameColor(3, 1), QColor("#51FF00"));
    // The next question: everything back at rest.
    g.feed(options());
    for (int s = 0; s < 4; ++s) {
        QCOMPARE(g.page->avatar(s).position, g.page->homePoint(s));
        QCOMPARE(g.page->avatar(s).scale, 1.0);
        QCOMPARE(g.page->statePlayer(s), int(Page::AtRest));
        QCOMPARE(g.page->choice(s).option, 0);
    }
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(g.page->markerColor(k), QColor(Qt::transparent));
        QCOMPARE(g.page->backgroundColor(k), QColor("#803818"));
        // The old texts are cleared at once, not when the new ones appear 1.5 s later.
        QCOMPARE(g.page->optionText(k), QString());
        for (int s = 0; s < 4; ++s)
            QCOMPARE(g.page->frameColor(k, s), QColor(Qt::white));
    }
    QCOMPARE(g.page->question(), QString());
    QVERIFY(!g.page->optionsTappable());
    // A reset before the options of the last question appeared cancels their reveal.
    g.feed(options());
    Game::run(1.0);
    QW_Data other = options();
    other.question->option1 = QStringLiteral("Ottawa");
    // By the next check 2 s have passed since the first message but 1 s since this one. A reveal
    // left over from the first would already have shown an option.
    g.feed(other);
    Game::run(1.0);
    QCOMPARE(g.shown(), 0);
    Game::run(0.5);
    QCOMPARE(g.shown(), 1);
    QCOMPARE(g.page->optionText(0), QStringLiteral("Ottawa"));
}

void TestQuizWarsPage::mirroredLayout()
{
    Game g;
    const QPointF home = g.page->homePoint(0);
    const QPointF spot = g.page->spotPoint(0, 0);
    g.page->setMirrored(true);
    // Mirroring turns x into 360 - x on a canvas 360 wide and keeps y, so a point at 100 moves to
    // 260.
    QCOMPARE(g.page->homePoint(0), QPointF(360.0 - home.x(), home.y()));
    QCOMPARE(g.page->spotPoint(0, 0), QPointF(360.0 - spot.x(), spot.y()));
    // An avatar at rest has to follow its home when the side changes.
    QCOMPARE(g.page->avatar(0).position, g.page->homePoint(0));
    // Nothing overlaps: the spots sit right of the text in English, left of it in Persian.
    QVERIFY(g.page->spotPoint(0, 0).x() - 13 > 0);
    QVERIFY(g.page->spotPoint(0, 1).x() + 13 < g.page->optionTextRect(0).left());
    g.page->setMirrored(false);
    QVERIFY(g.page->optionTextRect(0).right() < g.page->spotPoint(0, 0).x() - 13);
    for (int k = 0; k + 1 < 4; ++k)
        QVERIFY(g.page->optionRect(k).bottom() < g.page->optionRect(k + 1).top());
    QVERIFY(g.page->questionRect().bottom() < g.page->optionRect(0).top());
    QVERIFY(g.page->optionRect(3).bottom() < g.page->backPoint().y() - 26);
    // The buttons stay on the canvas and apart, in both directions.
    for (bool mirrored : { false, true }) {
        g.page->setMirrored(mirrored);
        const double back = g.page->backPoint().x();
        const double power = g.page->powerUpPoint().x();
        QVERIFY(back - 26 >= 0 && back + 26 <= 360);
        QVERIFY(power - 85 >= 0 && power + 85 <= 360);
        // With 26 units kept on each side of the back button's centre and 85 on each side of the
        // power-up's, the centres must be more than 111 apart.
        QVERIFY(std::abs(back - power) > 26 + 85);
    }
}

void TestQuizWarsPage::platesAndBack()
{
    Game g;
    g.page->tapPlate(3);
    // The plate's seat is turned into that player's ID, so seat 3 asks for 103.
    QCOMPARE(g.f.profiles, QList<int> { 103 });
    QVERIFY(g.page->card()->visible());
    QCOMPARE(g.f.plays(A::TabButtonSound), 1);
    g.page->back();
    QVERIFY(g.page->quitDialogVisible());
    // Cancelling must keep the connection, and back() must work a second time after it. Only
    // confirming disconnects, and just once.
    g.page->cancelQuit();
    QCOMPARE(g.f.disconnects, 0);
    g.page->back();
    g.page->confirmQuit();
    QCOMPARE(g.f.disconnects, 1);
}

void TestQuizWarsPage::avatarRetries()
{
    Game g;
    // One request for each seat, sent while the page is being made, in seat order.
    QCOMPARE(g.f.byteRequests.size(), 4);
    QCOMPARE(g.f.byteRequests.first().first, 100);
    auto [id, answer] = g.f.byteRequests.takeFirst();
    // An empty answer stands for a failed download. The request was taken off the list first, so a
    // retry shows up as the list growing from 3 back to 4.
    answer(std::nullopt);
    // The retry has to come between 0.35 s and 0.45 s after the failure, and it goes to the end of
    // the list.
    Game::run(0.35);
    QCOMPARE(g.f.byteRequests.size(), 3); // not yet
    Game::run(0.1);
    QCOMPARE(g.f.byteRequests.size(), 4);
    QCOMPARE(g.f.byteRequests.last().first, 100);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    picture.save(&buffer, "PNG");
    // Real picture bytes, because the page has to decode them before it can offer an image. The
    // cached file is named after the player's ID.
    g.f.byteRequests.takeLast().second(png);
    QVERIFY(g.page->avatarImages().first().toUrl().toString().startsWith(QStringLiteral("image://")));
    QVERIFY(QFile::exists(WinnerAvatar::cacheDir() + QStringLiteral("/100.jpg")));
}

// Covers JSON cut short, JSON that is not an object, and whole messages that lack the part their
// request needs. None may crash the page or start a reveal.
void TestQuizWarsPage::garbageIsDropped()
{
    Game g;
    g.f.listener->OnMessageReceived(QByteArray("{\"gameRequest\":5,"));
    g.f.listener->OnMessageReceived(QByteArray("[1,2]"));
    g.f.listener->OnMessageReceived(QByteArray(R"({"gameRequest":5})")); // no question
    g.f.listener->OnMessageReceived(QByteArray(R"({"gameRequest":2})")); // no choices
    // Longer than the 3 s reveal, so options started by mistake would have appeared by now.
    Game::run(4.0);
    QCOMPARE(g.shown(), 0);
    QVERIFY(g.f.written.isEmpty());
}

QTEST_MAIN(TestQuizWarsPage)
#include "tst_quizwarspage.moc"

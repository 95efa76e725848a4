// The real Battle Brains engine talking to the real page controller: the questions the page
// shows are the engine's, the numbers it sends are what the engine judges, and the verdicts,
// progress, tube and finish the engine answers are what the page draws.

#include "BattleBrainsEngine.h"
#include "MatchTestSupport.h"
#include "PageContext.h"
#include "games/battle_brains/BattleBrains.h"
#include "protocol/records/BB_Data.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/YesOrNoDialog.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::BattleBrainsEngine;
using lumeno::server::BattleBrainsOptions;
using A = SharedResources::Audio;
using BB = BattleBrains;

namespace {

// Four people; the page plays seat 2, the test the others.
constexpr int kPageSeat = 2;

BattleBrainsOptions options()
{
    BattleBrainsOptions o;
    o.seed = 21;
    o.tubePrice = 10;
    return o;
}

struct Match
{
    MatchFixture f;
    PageContext ctx { kPageSeat, 3 };
    BattleBrainsEngine engine { options() };
    std::unique_ptr<BattleBrains> page;

    explicit Match(const QString &language)
    {
        ctx.now = 1000;
        LocalizationManager::LoadLocalizedText(language);
        // The settings as the lobby sends them for this player, stored by the shell.
        DataClass settings = MatchFixture::settings(
            { 100, 101, 102, 103 }, { "zero", "one", "two", "three" }, kPageSeat, 100);
        engine.fillSeatSettings(*settings.gameSettings, kPageSeat, language);
        MatchFixture::shellStores(settings);
        SharedData::UserData::Coins = 100;
        DialogKit::hideAllForTests();
        f.onWrite = [this](const QByteArray &b) { engine.onPlayerMessage(ctx, kPageSeat, b); };
        page = std::make_unique<BattleBrains>();
        for (int lane = 0; lane < BB::kLanes; ++lane)
            page->setLaneGeometry(lane, 0, 0, 200, 40);
        engine.start(ctx);
        deliver();
    }
    ~Match()
    {
        DialogKit::hideAllForTests();
        LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
    }
    void deliver()
    {
        while (!ctx.toPage.isEmpty())
            f.listener->OnMessageReceived(ctx.toPage.takeFirst());
    }
    void wait(double seconds)
    {
        for (int i = 0; i < qRound(seconds / 0.01); ++i)
            FrameClock::instance().step(0.01);
        ctx.now += qRound64(seconds * 1000);
    }
    // The page's player taps the button that shows the right (or the other) answer.
    void pageAnswers(bool right)
    {
        const bool rightButton
            = (page->rightText() == LocalizationManager::GetLocalizedNumber(engine.current(kPageSeat).right))
            == right;
        rightButton ? page->tapRight() : page->tapLeft();
        deliver();
        wait(0.2);
    }
    void otherAnswers(int seat, bool right)
    {
        BB_Data d;
        d.gameRequest = Codes::GAME_REQUEST_BB_TAP_NUMBER;
        d.question.emplace().answer = right ? engine.current(seat).right : engine.current(seat).wrong;
        ctx.now += 1000;
        engine.onPlayerMessage(ctx, seat, *JsonHelper::GetUtf8(d));
        deliver();
    }
};

} // namespace

class TestBattleBrainsMatch : public QObject
{
    Q_OBJECT

private slots:
    void engineAndPagePlayAMatch_data();
    void engineAndPagePlayAMatch();
};

void TestBattleBrainsMatch::engineAndPagePlayAMatch_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("EN");
    QTest::newRow("Persian") << QStringLiteral("FA");
}

void TestBattleBrainsMatch::engineAndPagePlayAMatch()
{
    QFETCH(QString, language);
    Match m(language);
    m.wait(0.2);
    // The first question on the page is the engine's first, with its two options.
    const auto &first = m.engine.problems().first();
    QCOMPARE(m.page->questionText(), SharedData::questions->first().questionText);
    QCOMPARE(m.page->rightText(), LocalizationManager::GetLocalizedNumber(first.rightOption()));
    QCOMPARE(m.page->leftText(), LocalizationManager::GetLocalizedNumber(first.leftOption()));

    // Three right answers: green flashes, the lane on at 15 %.
    for (int i = 0; i < 3; ++i)
        m.pageAnswers(true);
    QCOMPARE(m.f.plays(A::CorrectOptionSound), 3);
    QCOMPARE(m.page->laneProgress(kPageSeat), 15);
    QCOMPARE(m.page->questionText(), SharedData::questions->at(3).questionText);
    m.wait(1.0);
    QCOMPARE(m.page->x(kPageSeat), 30.0);

    // Another player's lane moves on every page too.
    m.otherAnswers(0, true);
    m.otherAnswers(0, true);
    m.wait(1.0);
    QCOMPARE(m.page->x(0), 20.0);

    // A tube, then two wrong answers: the tube takes the reset and disappears.
    m.page->tapTube();
    SharedResources::yesOrNoDialog->pressConfirm();
    m.deliver();
    QVERIFY(m.page->tube(kPageSeat));
    QCOMPARE(m.ctx.coins, 90);
    m.pageAnswers(false);
    m.pageAnswers(false);
    QCOMPARE(m.f.plays(A::InCorrectOptionSound), 2);
    QVERIFY(!m.page->tube(kPageSeat));
    QCOMPARE(m.page->laneProgress(kPageSeat), 15);
    QCOMPARE(m.f.plays(A::DrowningSound), 0);

    // Without the tube, two wrong answers send the character back: it sinks and returns.
    m.pageAnswers(false);
    m.pageAnswers(false);
    QCOMPARE(m.page->laneProgress(kPageSeat), 0);
    QCOMPARE(m.f.plays(A::DrowningSound), 1);
    m.wait(2.0);
    QCOMPARE(m.page->x(kPageSeat), 0.0);
    QCOMPARE(m.page->state(kPageSeat), int(BB::Running));

    // Twenty right answers win: the star lights and the engine names the page's seat.
    for (int i = 0; i < 20; ++i)
        m.pageAnswers(true);
    QCOMPARE(m.ctx.winner, kPageSeat);
    QVERIFY(m.page->star(kPageSeat));
    m.wait(2.0);
    QCOMPARE(m.page->x(kPageSeat), 200.0);
}

QTEST_GUILESS_MAIN(TestBattleBrainsMatch)
#include "tst_battlebrainsmatch.moc"

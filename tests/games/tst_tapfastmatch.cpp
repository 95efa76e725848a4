// The real Tap Fast engine talking to the real page controller: what the page sends is what
// the engine judges, and what the engine answers is what the page draws.

#include "MatchTestSupport.h"
#include "PageContext.h"
#include "TapFastEngine.h"
#include "games/tap_fast/TapFastPlayground.h"
#include "protocol/records/TF_Data.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/YesOrNoDialog.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::TapFastEngine;
using A = SharedResources::Audio;

namespace {

// Four people; the page plays seat 1, the test plays the others by hand.
constexpr int kPageSeat = 1;

struct Match
{
    MatchFixture f;
    PageContext ctx { kPageSeat, 7 };
    TapFastEngine engine { { .count = 25, .hintPrice = 10, .seed = 42, .bots = {} } };
    std::unique_ptr<TapFastPlayground> page;

    Match()
    {
        // The settings as the lobby sends them, stored by the shell.
        DataClass settings = MatchFixture::settings(
            { 100, 101, 102, 103 }, { "zero", "one", "two", "three" }, kPageSeat, 100);
        engine.fillSettings(*settings.gameSettings);
        MatchFixture::shellStores(settings);
        SharedData::UserData::Coins = 100;
        DialogKit::hideAllForTests();
        f.onWrite = [this](const QByteArray &b) { engine.onPlayerMessage(ctx, kPageSeat, b); };
        page = std::make_unique<TapFastPlayground>();
        engine.start(ctx);
    }
    ~Match() { DialogKit::hideAllForTests(); }
    void deliver()
    {
        while (!ctx.toPage.isEmpty())
            f.listener->OnMessageReceived(ctx.toPage.takeFirst());
    }
    void pageTaps(int number)
    {
        page->tapTile(page->board().tileOf(number));
        deliver();
    }
    void otherTaps(int seat, int number)
    {
        TF_Data d;
        d.gameRequest = Codes::GAME_REQUEST_TF_TAP_NUMBER;
        d.fillWith = number;
        engine.onPlayerMessage(ctx, seat, *JsonHelper::GetUtf8(d));
        deliver();
    }
};

} // namespace

class TestTapFastMatch : public QObject
{
    Q_OBJECT

private slots:
    void engineAndPagePlayAMatch();
};

void TestTapFastMatch::engineAndPagePlayAMatch()
{
    Match m;
    // The board on the page is the engine's.
    QCOMPARE(m.page->board().count(), 25);
    for (int k = 0; k < 25; ++k)
        QCOMPARE(m.page->board().at(k).number, m.engine.numbers()[k]);

    for (int n = 1; n <= 3; ++n)
        m.pageTaps(n);
    QCOMPARE(m.page->myProgressValue(), 0.12);
    QCOMPARE(m.page->mvpName(), QStringLiteral("one"));

    for (int n = 1; n <= 5; ++n)
        m.otherTaps(0, n);
    QCOMPARE(m.page->mvpProgressValue(), 0.2);
    QCOMPARE(m.page->mvpName(), QStringLiteral("zero"));
    QCOMPARE(m.page->myProgressValue(), 0.12);

    // A wrong tap: the engine resets the page's board and its own bar.
    m.pageTaps(9);
    QCOMPARE(m.f.plays(A::InCorrectOptionSound), 1);
    QCOMPARE(m.page->lastPressedNumber(), 0);
    QCOMPARE(m.page->myProgressValue(), 0.0);
    QCOMPARE(m.engine.rules().progress(kPageSeat), 0);
    for (int k = 0; k < 25; ++k)
        QCOMPARE(m.page->board().at(k).picture, m.page->board().at(k).colour);

    // The hint: bought, charged, granted and shown.
    m.page->hintPowerUp();
    SharedResources::yesOrNoDialog->pressConfirm();
    m.deliver();
    QCOMPARE(m.ctx.coins, 90);
    MatchFixture::frames(300, 0.01);
    QCOMPARE(m.f.plays(A::DBSound), 5);
    QCOMPARE(m.f.plays(A::FillSquareDbSound), 1);

    // The page finds every number and wins.
    for (int n = 1; n <= 25; ++n)
        m.pageTaps(n);
    QCOMPARE(m.ctx.winner, kPageSeat);
    QCOMPARE(m.page->myProgressValue(), 1.0);
    QCOMPARE(m.page->mvpName(), QStringLiteral("one"));
    MatchFixture::frames(120);
    QVERIFY(m.page->myProgress() > 0.99);
}

QTEST_MAIN(TestTapFastMatch)
#include "tst_tapfastmatch.moc"

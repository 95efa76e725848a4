// The lotteries page: the running lottery with its countdown and marquee, the countdown's loop
// and its token, prize rows with their winners and the claim button, and the player's lotteries.

#include "economy/common/EconomyRequests.h"
#include "economy/lotteries/PrizesEventManager.h"
#include "economy/lotteries/UserLotteriesListController.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Dispatcher.h"
#include "protocol/FrameClock.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/Toast.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/SharedData.h"
#include "protocol/Service.h"

#include <QTest>

#include <chrono>
#include <thread>

using namespace lumeno;
using L = LocalizationManager;

namespace {

// The signed-in player's id: init writes it to the shared user data and prizeRows hands it to
// BindPrize. A prize owned by 42 is the player's own, while the other owners in these tests are 7
// and 0.
constexpr int kMe = 42;

// Without an owner id the prize keeps an empty owner, the state before a draw. The default of -1
// is what marks that case, because 0 must stay usable as an id.
Prize prize(const QString &name, int ownerId = -1, const QString &tag = QStringLiteral("winner"))
{
    Prize p;
    p.name = name;
    // Zero passes this test, so prize("Headphones", 0, "") does carry an owner. That lets
    // prizeRows tell "no owner" from "an owner with id 0", two inputs that must end in the same
    // text.
    if (ownerId >= 0) {
        AccountData owner;
        owner.id = ownerId;
        owner.gamerTag = tag;
        p.owner = owner;
    }
    return p;
}

// Builds the answer to getCurrentRunningLottery. finishTime is an absolute time in milliseconds,
// so callers add an offset to the manual clock's now. The id 9 comes back in the log as "tickets
// 9", and the two prizes give the two rows that runningLottery counts. The player's own tickets
// are not filled in here, as they come with a second reply.
DataClass lotteryReply(qint64 finishTime, int soldTickets, int participants = 3)
{
    Lottery l;
    l.id = 9;
    l.title = QStringLiteral("Lumeno lottery");
    l.finishTime = finishTime;
    l.soldTickets = soldTickets;
    l.participants = participants;
    l.prizes = QList<Prize> { prize(QStringLiteral("Headphones")), prize(QStringLiteral("Gift card")) };
    DataClass d;
    d.response = Codes::RESPONSE_OK;
    d.lottery = l;
    return d;
}

// Answers from fields the test has filled in. No method waits for anything, and a QCoro task
// starts running as soon as it is called, so a whole chain of requests is finished when the call
// that began it returns. That is why the tests can check the panel right after componentComplete.
class ScriptedServer : public EconomyRequests
{
public:
    // Requests in the order they arrive. The three lottery requests write here and the store's
    // requests do not, so an empty log means that no lottery request was sent.
    QStringList log;
    Reply running;
    Reply tickets;
    Reply lotteries;
    // Signed in by default, in which case the running lottery is followed by a request for the
    // player's tickets. Tests that set it to false see "running" entries alone, which makes the
    // log's size a count of lottery requests.
    bool loggedIn = true;

    QCoro::Task<Reply> PurchaseWithCoins(QString) override { co_return std::nullopt; }
    QCoro::Task<Reply> getVideoAdAvailability() override { co_return std::nullopt; }
    QCoro::Task<Reply> GetInternalVideoAd() override { co_return std::nullopt; }
    QCoro::Task<Reply> reportVideoAd(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<> RefreshAccountInfo() override { co_return; }
    QCoro::Task<Reply> getStoreProducts() override { co_return std::nullopt; }
    bool IsLoggedIn() override { return loggedIn; }
    QCoro::Task<Reply> getCurrentRunningLottery() override
    {
        log << QStringLiteral("running");
        Reply answer = running; // the same answer each time it is asked
        co_return answer;
    }
    QCoro::Task<Reply> getUserTickets(int id) override
    {
        log << QStringLiteral("tickets %1").arg(id);
        co_return tickets;
    }
    QCoro::Task<Reply> getUserLotteries() override
    {
        log << QStringLiteral("lotteries");
        co_return lotteries;
    }
};

} // namespace

// Two kinds of time drive these tests. FrameClock steps move the panel's wait between two
// requests, and the manual clock decides how far off a draw is. A countdown thread hands its
// results over through the Dispatcher, so they show on the panel once RunPending has run on the
// test's thread. The server, the clock and the countdown token are shared by all tests, and init
// and cleanup keep one test's leftovers from the next.
class TestLotteries : public QObject
{
    Q_OBJECT

    ScriptedServer server;
    // Never destroyed: a countdown thread may read it up to a tick after its panel went, even
    // after the last test. Held by a static, so it is not a leak.
    ManualClock &clock = sharedClock();

    // The static is a pointer that nothing deletes, so the clock outlives the test object and the
    // statics destroyed at exit.
    static ManualClock &sharedClock()
    {
        static ManualClock *const clock = new ManualClock;
        return *clock;
    }

private slots:
    // The fakes are installed by address, so the test object must stay alive while they are in
    // place. The sleep given here ignores the length it is asked for and does not move the manual
    // clock: a countdown thread ticks quickly but comes no nearer to its draw.
    void initTestCase()
    {
        Service<EconomyRequests>::install(&server);
        Clock::setInstance(&clock);
        // The countdown thread's ticks: short, so a started countdown notices its end at once.
        PrizesEventManager::setSleep([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }
    // Takes the pointers out again before the test object, which owns the server, is destroyed.
    void cleanupTestCase()
    {
        Service<EconomyRequests>::install(nullptr);
        Clock::setInstance(nullptr);
        PrizesEventManager::setSleep({});
    }
    // Everything a test may have changed in shared state is put back here: language, user,
    // dialogs, toast and server script.
    void init()
    {
        L::LoadLocalizedText(QStringLiteral("EN"));
        SharedData::UserData::Language = QStringLiteral("EN");
        SharedData::UserData::UserId = kMe;
        DialogKit::install();
        DialogKit::hideAllForTests();
        SharedResources::Toast::dialogGo()->reset();
        // Assigns new contents to the same object, so the pointer installed in initTestCase stays
        // valid. The log and the replies become empty and loggedIn returns to true.
        server = ScriptedServer {};
    }
    // Runs what a countdown has posted by now, so that it does not turn up in the middle of the
    // next test.
    void cleanup() { Dispatcher::RunPending(); }

    // finishIn is an offset in milliseconds from the manual clock's now, so a negative value is a
    // draw already past. An empty marquee means none is shown.
    void runningLottery_data()
    {
        QTest::addColumn<qint64>("finishIn");
        QTest::addColumn<int>("sold");
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<QString>("marquee");
        QTest::newRow("draw time passed: no countdown, no marquee") << qint64(-5000) << 5 << false << "";
        // Sixty seconds remain, so the countdown starts, yet with 0 tickets sold the marquee stays
        // empty. Together with the row above, where 5 tickets are sold but the draw is past, this
        // shows that the marquee needs both a coming draw and a sold ticket.
        QTest::newRow("no tickets sold: countdown without marquee") << qint64(60000) << 0 << true << "";
        // The 7 is the row's sold count and the 3 is lotteryReply's default for participants. The
        // runs of 12, 12 and 27 spaces are part of the expected text, so a change in the spacing
        // fails this row.
        QTest::newRow("tickets sold") << qint64(60000) << 7 << true
                                      << QString(12, ' ') + "All Tickets till now : 7" + QString(12, ' ')
                + "Participants till now : 3" + QString(27, ' ') + "Win games to get lottery tickets!";
    }
    // Follows the panel from opening to the tickets reply. Whether a countdown began is read from
    // the token and not from the text, because the text comes later from another thread.
    void runningLottery()
    {
        QFETCH(qint64, finishIn);
        QFETCH(int, sold);
        QFETCH(bool, countdown);
        QFETCH(QString, marquee);
        DataClass tickets;
        tickets.response = Codes::RESPONSE_OK;
        // Carries the ticket count and nothing else. The panel has to put this 4 into the lottery
        // it already holds, as the last check on currentLottery shows.
        tickets.lottery.emplace().purchasedTickets = 4;
        server.tickets = tickets;
        server.running = lotteryReply(clock.epochMs() + finishIn, sold);
        // Must be read before the panel exists and compared while it lives, since destroying a
        // panel moves the token as well.
        const qint64 tokenBefore = PrizesEventManager::CountdownToken().load();
        {
            PrizesEventManager panel;
            QVERIFY(panel.loading());
            // Called by hand, as no QML engine does it here. It sends both requests, and loading
            // is over when it returns because the replies are ready.
            panel.componentComplete();
            QVERIFY(!panel.loading());
            QCOMPARE(panel.prizes()->rowCount(), 2);
            QCOMPARE(panel.marquee(), marquee);
            QCOMPARE(PrizesEventManager::CountdownToken().load() != tokenBefore, countdown);
            // The tickets are fetched in every case.
            QCOMPARE(server.log, (QStringList { "running", "tickets 9" }));
            QCOMPARE(panel.ticketsText(), QStringLiteral("4"));
            QCOMPARE(panel.currentLottery()->purchasedTickets, 4);
        }
    }

    // The server may answer with the lottery just finished before its draw is written: the
    // panel asks again until the next lottery comes, and then counts down to that one.
    void finishedLotteryIsAskedForUntilTheNextComes()
    {
        server.loggedIn = false;
        server.running = lotteryReply(clock.epochMs() - 1500, 5);
        PrizesEventManager panel;
        panel.componentComplete();
        QCOMPARE(server.log, QStringList { "running" });
        const double poll = PrizesEventManager::kDrawPollSeconds;
        // The first step stops 0.1 s short of the interval and must send nothing. The next one of
        // 0.2 s carries the total 0.1 s past it, and the second request goes out.
        FrameClock::instance().step(poll - 0.1);
        QCOMPARE(server.log.size(), 1);
        FrameClock::instance().step(0.2);
        QCOMPARE(server.log, (QStringList { "running", "running" }));

        // A different id and a draw one hour ahead, 3'600'000 ms, make this a lottery the panel
        // must accept as the next one.
        DataClass next = lotteryReply(clock.epochMs() + 3'600'000, 0);
        next.lottery->id = 10;
        server.running = next;
        FrameClock::instance().step(poll + 0.1);
        QCOMPARE(server.log.size(), 3);
        QCOMPARE(panel.currentLottery()->id, 10);
        // The text is written by the countdown thread's posted call, so the queue has to be run
        // before each look. The comma expression does both on every retry.
        QTRY_VERIFY((Dispatcher::RunPending(), !panel.countdown().isEmpty()));
        FrameClock::instance().step(3 * poll);
        QCOMPARE(server.log.size(), 3); // a running lottery is not asked for again
    }

    // Neither a missing reply nor a refusal may end the loading state. The refusal is handed
    // straight to SetRunningLottery, so the log still holds just the request made on opening.
    void failedFetchKeepsTheIndicator()
    {
        PrizesEventManager panel;
        server.loggedIn = false;
        panel.componentComplete();
        QVERIFY(panel.loading());
        DataClass failed;
        failed.response = Codes::RESPONSE_NOK;
        panel.SetRunningLottery(failed);
        QVERIFY(panel.loading());
        QCOMPARE(server.log, QStringList { "running" });
    }

    void countdownText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<QString>("text");
        // 90'061 seconds are one day, one hour, one minute and one second. From a day upwards the
        // whole days alone are shown, so the rest is dropped.
        QTest::newRow("a day and more") << "EN" << qint64(90'061'000) << "1 Days left";
        // 3'661 seconds are 3600 + 60 + 1, which gives one in each field, padded to two digits.
        QTest::newRow("below a day") << "EN" << qint64(3'661'000) << "01:01:01";
        QTest::newRow("in Persian digits") << "FA" << qint64(3'661'000) << QStringLiteral("۰۱:۰۱:۰۱");
    }
    // setCountdownText takes the time of the draw, not the time left. The manual clock stands
    // still between the two calls, so the difference is exactly the row's value.
    void countdownText()
    {
        QFETCH(QString, language);
        QFETCH(qint64, remaining);
        QFETCH(QString, text);
        L::LoadLocalizedText(language);
        PrizesEventManager panel;
        panel.setCountdownText(clock.epochMs() + remaining);
        QCOMPARE(panel.countdown(), text);
    }

    // The loop on its own, run here with a sleep that moves the manual clock a tick on.
    void countdownLoop_data()
    {
        QTest::addColumn<int>("takenAtTick"); // another countdown takes the token (-1: never)
        QTest::addColumn<int>("updates");
        QTest::addColumn<bool>("refetch");
        // The draw lies 3500 ms ahead. Undisturbed, the loop updates the text five times and then
        // asks for the next lottery.
        QTest::newRow("runs to the draw, then fetches again") << -1 << 5 << true;
        // Losing the token on the first tick leaves the one update made before it, and no request
        // follows: the newer countdown is in charge.
        QTest::newRow("token taken early: stops silently") << 1 << 1 << false;
        // By the fourth tick the draw is reached. Losing the token then prevents the fifth update
        // but not the request.
        QTest::newRow("token taken at the draw: fetches again") << 4 << 4 << true;
    }
    void countdownLoop()
    {
        QFETCH(int, takenAtTick);
        QFETCH(int, updates);
        QFETCH(bool, refetch);
        // Clears calls queued earlier, before the signal is connected and the log is counted.
        Dispatcher::RunPending();
        // With no lottery in the answer, the request at the end of the loop does not start another
        // countdown.
        server.running = std::nullopt;
        PrizesEventManager panel;
        QList<QString> texts;
        // The panel is never completed in this test, so opening it adds neither a request nor a
        // signal to the counts.
        connect(&panel, &PrizesEventManager::changed, this, [&] { texts.append(panel.countdown()); });
        const qint64 finish = clock.epochMs() + 3500;
        // Raising the token and keeping the new value is how a countdown claims its turn. Any
        // later raise makes this number stale.
        const qint64 token = ++PrizesEventManager::CountdownToken();
        int tick = 0;
        PrizesEventManager::RunCountdown(finish, token, &panel, [&](int ms) {
            clock.advance(ms);
            // The count is 1 after the first sleep, so a takenAtTick of -1 never matches.
            if (++tick == takenAtTick)
                ++PrizesEventManager::CountdownToken();
        });
        // Measured when the loop has returned, before its posted calls run.
        const qint64 sinceDraw = clock.epochMs() - finish;
        Dispatcher::RunPending();
        QCOMPARE(texts.size(), updates);
        QCOMPARE(server.log.count(QStringLiteral("running")), refetch ? 1 : 0);
        if (takenAtTick == -1) {
            // The new fetch goes one to two seconds after the draw.
            QVERIFY2(sinceDraw >= 1000 && sinceDraw < 2000, qPrintable(QString::number(sinceDraw)));
        }
    }

    // Starting a timer raises the token by exactly one, and the destructor must raise it further
    // so that the thread sees it has lost its turn. The draw is ten minutes away, so the countdown
    // cannot end by reaching it.
    void destroyingThePanelEndsItsCountdown()
    {
        const qint64 before = PrizesEventManager::CountdownToken().load();
        {
            PrizesEventManager panel;
            panel.setTimer(clock.epochMs() + 600'000);
            QCOMPARE(PrizesEventManager::CountdownToken().load(), before + 1);
        }
        QVERIFY(PrizesEventManager::CountdownToken().load() > before + 1);
        // Whatever its thread still posts finds no panel.
        Dispatcher::RunPending();
        QVERIFY(server.log.isEmpty());
    }

    void prizeRows_data()
    {
        QTest::addColumn<Prize>("p");
        QTest::addColumn<bool>("winnerTemplate");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("winner");
        QTest::newRow("own prize") << prize(QStringLiteral("Headphones"), kMe, QStringLiteral("me")) << true
                                   << "Headphones"
                                   << "me";
        QTest::newRow("someone else's")
            << prize(QStringLiteral("Headphones"), 7, QStringLiteral("ana")) << false << "Headphones"
            << "ana";
        QTest::newRow("not drawn yet") << prize(QStringLiteral("Headphones")) << false << "Headphones"
                                       << "  ???  ";
        QTest::newRow("owner id 0") << prize(QStringLiteral("Headphones"), 0, QString()) << false
                                    << "Headphones"
                                    << "  ???  ";
        QTest::newRow("no name, owner without tag") << prize(QString(), 7, QString()) << false << "???"
                                                    << "  ???  ";
    }
    void prizeRows()
    {
        QFETCH(Prize, p);
        QFETCH(bool, winnerTemplate);
        QFETCH(QString, title);
        QFETCH(QString, winner);
        const PrizeRowView row = PrizesListController::BindPrize(p, kMe);
        QCOMPARE(row.winnerTemplate, winnerTemplate);
        QCOMPARE(row.title, title);
        QCOMPARE(row.winner, winner);
    }

    // The shorter list must drop rows 3 and 4 and bind the first three anew. Row 1 passes from
    // owner 7 to the player, so its template has to change, and row 0 loses its owner, so the old
    // winner's tag must not remain.
    void fivePrizesThenThreeLeaveThree()
    {
        PrizesListController list;
        QList<Prize> five;
        for (int i = 0; i < 5; ++i)
            five.append(prize(QStringLiteral("p%1").arg(i), 7));
        list.SetCollection(five);
        QCOMPARE(list.rowCount(), 5);
        list.SetCollection(
            { prize(QStringLiteral("a")), prize(QStringLiteral("b"), kMe), prize(QStringLiteral("c")) });
        QCOMPARE(list.rowCount(), 3);
        // A row's name is its position and its title is the prize's name, so the third row is "2"
        // and shows "c".
        QCOMPARE(list.index(2).data(PrizesListController::NameRole).toString(), QStringLiteral("2"));
        QCOMPARE(list.index(2).data(PrizesListController::TitleRole).toString(), QStringLiteral("c"));
        // A kept row takes the template its new prize needs.
        QCOMPARE(list.index(1).data(PrizesListController::WinnerTemplateRole).toBool(), true);
        QCOMPARE(list.index(0).data(PrizesListController::WinnerRole).toString(), QStringLiteral("  ???  "));
    }

    // Rows are claimed by index. Row 0 belongs to player 7, so the claim is ignored. Row 1 is the
    // player's own and brings up the notice, still without any lottery request.
    void claimShowsTheNoticeAndSendsNothing()
    {
        PrizesListController list;
        list.SetCollection({ prize(QStringLiteral("a"), 7), prize(QStringLiteral("b"), kMe) });
        list.claim(0);
        QVERIFY(!SharedResources::Toast::dialogGo()->showing());
        list.claim(1);
        QVERIFY(SharedResources::Toast::dialogGo()->showing());
        QCOMPARE(
            SharedResources::Toast::dialogGo()->text(), QStringLiteral("To Claim Prize Contact Support."));
        QVERIFY(server.log.isEmpty());
    }

    // The button's text and picture follow active, while the frame follows won. The third row,
    // drawn but not won, keeps the two apart: it has the inactive button with the plain frame. In
    // Persian the ticket count uses Persian digits and the date does not.
    void lotteryRows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("won");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("buttonImage");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("tickets");
        QTest::addColumn<QString>("date");
        QTest::newRow("running") << "EN" << true << false << "Prizes"
                                 << "activeLotterySprite"
                                 << "lotteryBackground"
                                 << "Tickets 12"
                                 << "1403 Farvardin 1";
        QTest::newRow("drawn and won") << "EN" << false << true << "Winners"
                                       << "inactiveLotterySprite"
                                       << "winnerLotteryBackground"
                                       << "Tickets 12"
                                       << "1403 Farvardin 1";
        QTest::newRow("in Persian: Latin year and day")
            << "FA" << false << false << QStringLiteral("برنده ها") << "inactiveLotterySprite"
            << "lotteryBackground" << QStringLiteral("بلیط ها ۱۲") << QStringLiteral("1403 فروردین 1");
    }
    void lotteryRows()
    {
        QFETCH(QString, language);
        QFETCH(bool, active);
        QFETCH(bool, won);
        QFETCH(QString, button);
        QFETCH(QString, buttonImage);
        QFETCH(QString, frame);
        QFETCH(QString, tickets);
        QFETCH(QString, date);
        L::LoadLocalizedText(language);
        Lottery l;
        l.id = 3;
        l.title = QStringLiteral("Spring");
        l.isActive = active;
        l.hasWon = won;
        // Sold tickets and participants differ, so "Tickets 12" shows which of the two the row
        // displays.
        l.soldTickets = 12;
        l.participants = 4;
        l.finishTime = 1'710'892'800'000; // 2024-03-20, the first day of 1403
        const LotteryListItem item = UserLotteriesListController::BindRow(l);
        QCOMPARE(item.title(), QStringLiteral("Spring"));
        QCOMPARE(item.buttonText(), button);
        QCOMPARE(item.buttonImage(), buttonImage);
        QCOMPARE(item.frameBackground(), frame);
        QCOMPARE(item.ticketsCount(), tickets);
        QCOMPARE(item.date(), date);
        QCOMPARE(item.lotteryId(), 3);
    }

    // An empty list is an answer and a missing reply is not: the first ends loading and shows the
    // empty notice, the second leaves the indicator on. Later replies go straight to
    // SetUserLotteries, which must switch from the notice to the list.
    void playersLotteries()
    {
        UserLotteriesListController list;
        list.componentComplete(); // no reply
        QVERIFY(list.loading());
        DataClass empty;
        empty.response = Codes::RESPONSE_OK;
        empty.lotteries = QList<Lottery> {};
        list.SetUserLotteries(empty);
        QVERIFY(!list.loading());
        QVERIFY(list.emptyVisible());
        QVERIFY(!list.listVisible());
        DataClass two = empty;
        two.lotteries = QList<Lottery> { Lottery {}, Lottery {} };
        list.SetUserLotteries(two);
        QVERIFY(list.listVisible());
        QVERIFY(!list.emptyVisible());
        QCOMPARE(list.rows()->rowCount(), 2);
        QCOMPARE(list.rows()->index(1).data(LotteryRows::NameRole).toString(), QStringLiteral("lottery-1"));
        // A Lottery without a title gives an empty row title and no placeholder, unlike a prize
        // without a name.
        QCOMPARE(list.HandleOnItemLoadedHandler(0).title(), QString());
    }
};

// Supplies main with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestLotteries)
#include "tst_lotteries.moc"

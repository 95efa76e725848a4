// The friends list: how a row is bound, the fetch with its silent retry and refresh loop, the
// empty-list notice, Accept and Reject with their toasts, the card's close refetching, and a
// reply that arrives after the page was left.

#include "../match/MatchTestSupport.h"
#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/Toast.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"
#include "social/friends/FriendsListController.h"
#include "social/friends/FriendsRequests.h"
#include "startup/Config.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorosignal.h>

using namespace lumeno;
using namespace lumeno::test;
using L = LocalizationManager;
using ToastView = SharedResources::Toast;

namespace {

// Builds a row from its id and status: entry(9, 2) is "player9" with a request from the other
// player. The tag is derived from the id, so a check on the tag also shows which entry was bound.
Friend entry(int id, int status, int online = 1)
{
    Friend f;
    f.id = id;
    f.gamerTag = QStringLiteral("player%1").arg(id);
    f.activity = QStringLiteral("Playing Tap Fast");
    f.status = status;
    f.onlineStatus = online;
    return f;
}

// A reply with RESPONSE_OK and the given friends. An empty list is still a successful fetch: it
// ends loading and brings up the notice, whereas an empty Reply or RESPONSE_NOK leads to a retry.
DataClass listReply(const QList<Friend> &friends)
{
    DataClass d;
    d.response = Codes::RESPONSE_OK;
    d.friends = friends;
    return d;
}

DataClass answer(int response, const QString &message = {})
{
    DataClass d;
    d.response = response;
    d.message = message;
    return d;
}

// Opens when the test says so.
class Gate : public QObject
{
    Q_OBJECT
signals:
    // The signal is not remembered. A request has to be waiting already when it is emitted, so
    // tests start the request first and emit afterwards.
    void opened();
};

// The server as the friends page sees it: scripted replies (the last one repeats), every request
// written down; a request may be held at a gate.
class ScriptedServer : public FriendsRequests
{
public:
    QStringList log;
    // Replies are consumed from the front while more than one is left. With three entries the
    // first two fetches remove theirs, and the third stays for the third fetch and those after it.
    QList<Reply> lists;
    Reply answerReply;
    // Neither gate is owned. A test points these at a Gate on its own stack; with null the request
    // finishes without suspending.
    Gate *listGate = nullptr;
    Gate *answerGate = nullptr;
    bool waitingWhileAnswering = false;

    QCoro::Task<Reply> GetFriendsList() override
    {
        log << QStringLiteral("list");
        // The reply is picked before the gate is awaited, so changing lists while a fetch is held
        // does not alter what that fetch returns. With no script at all it is an empty Reply,
        // which the page treats as a failed fetch.
        Reply r = lists.isEmpty() ? Reply {} : (lists.size() > 1 ? lists.takeFirst() : lists.first());
        if (listGate)
            co_await qCoro(listGate, &Gate::opened);
        co_return r;
    }
    QCoro::Task<Reply> acceptFriendship(int id) override
    {
        // Hands on the task of answerFor without being a coroutine itself. QCoro tasks start at
        // once, so the log line is written before this call returns.
        return answerFor(QStringLiteral("accept %1").arg(id));
    }
    QCoro::Task<Reply> rejectFriendship(int id) override
    {
        return answerFor(QStringLiteral("reject %1").arg(id));
    }
    QCoro::Task<Bytes> GetAvatar(int userId) override
    {
        log << QStringLiteral("avatar %1").arg(userId);
        // Completes immediately with no image data; the log entry is what the tests look at.
        co_return Bytes {};
    }
    // Only records the call. The callback is dropped, so nothing that depends on it runs in these
    // tests.
    void CheckAvatarHash(QObject *, int userId, Bytes, std::function<void()>) override
    {
        log << QStringLiteral("hash %1").arg(userId);
    }

private:
    // Takes the line by value because the coroutine can outlive the call that started it.
    QCoro::Task<Reply> answerFor(QString line)
    {
        log << line;
        // Sampled before the gate, so it tells whether the waiting dialog was already up when the
        // request went out, not whether it appeared later.
        waitingWhileAnswering = SharedResources::waitingDialog->IsShowing();
        if (answerGate)
            co_await qCoro(answerGate, &Gate::opened);
        // Read after the gate opens, unlike the list reply, which is fixed before its wait.
        co_return answerReply;
    }
};

int count(const QStringList &log, const QString &line)
{
    // Matches whole entries, so "list" is not found inside another line. The cast lets QCOMPARE
    // take it against plain int literals.
    return int(log.count(line));
}

} // namespace

class TestFriendsList : public QObject
{
    Q_OBJECT

    ScriptedServer server;
    QStringList toasts;

private slots:
    void initTestCase()
    {
        Service<FriendsRequests>::install(&server);
        // Collects toast texts in order. The signal can fire more than once for one text, so a
        // text equal to the last recorded one is skipped; two identical toasts in a row would
        // therefore count as one.
        connect(ToastView::dialogGo(), &ToastView::changed, this, [this] {
            if (ToastView::dialogGo()->showing()
                && (toasts.isEmpty() || toasts.last() != ToastView::dialogGo()->text()))
                toasts << ToastView::dialogGo()->text();
        });
    }
    // The service holds a pointer to a member of this object, so it is taken out before the object
    // goes away.
    void cleanupTestCase() { Service<FriendsRequests>::install(nullptr); }
    // Qt Test runs this before each data row as well as before each plain test, so rows do not see
    // each other's state.
    void init()
    {
        L::LoadLocalizedText(QStringLiteral("EN"));
        // Needed every time because leavingStopsEverything moves to the main menu, and a page that
        // is not current drops its replies.
        SharedResources::CURRENT_PAGE = Config::PAGE_FRIENDS;
        DialogKit::install();
        DialogKit::hideAllForTests();
        ToastView::dialogGo()->reset();
        // Assigned in place: the address registered in initTestCase stays valid while the log, the
        // scripts and the gate pointers go back to empty.
        server = ScriptedServer {};
        // Cleared after the dialogs and the toast are reset, so anything those resets record is
        // dropped too.
        toasts.clear();
    }

    void binding_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("buttonsBefore");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("request from the other player") << 2 << false << true;
        QTest::newRow("own request waiting") << 1 << true << false;
        QTest::newRow("friends") << 3 << true << false;
        // Status 0 leaves the buttons as the recycled row had them. It takes this row and the
        // next, one starting shown and one hidden, to tell "keep" from a fixed value.
        QTest::newRow("stranger keeps shown buttons") << 0 << true << true;
        QTest::newRow("stranger keeps hidden buttons") << 0 << false << false;
        QTest::newRow("blocked keeps the buttons") << 4 << true << true;
        QTest::newRow("blocked by the other") << 5 << false << false;
    }
    void binding()
    {
        QFETCH(int, status);
        QFETCH(bool, buttonsBefore);
        QFETCH(bool, buttons);
        FriendsListItem before;
        // Status 2 shows the buttons and 3 hides them, which makes them a way to preset the
        // earlier state of the row.
        before.SetStatus(buttonsBefore ? 2 : 3);
        const FriendsListItem item = FriendsListController::BindRow(entry(7, status), before);
        QCOMPARE(item.buttonsVisible(), buttons);
        QCOMPARE(item.gamerTag(), QStringLiteral("player7"));
        QCOMPARE(item.activity(), QStringLiteral("Playing Tap Fast"));
        QCOMPARE(item.playerId(), 7);
    }

    void dot_data()
    {
        QTest::addColumn<qint64>("online");
        QTest::addColumn<QColor>("color");
        // The row view showed the away colour before this binding.
        const QColor away = QColor::fromRgbF(0.78f, 0.35f, 0.00f);
        QTest::newRow("offline") << qint64(0) << QColor::fromRgbF(0.16f, 0.17f, 0.16f);
        QTest::newRow("online") << qint64(1) << QColor::fromRgbF(0.25f, 0.80f, 0.00f);
        QTest::newRow("away") << qint64(2) << away;
        QTest::newRow("busy keeps the colour") << qint64(3) << away;
        QTest::newRow("negative keeps it") << qint64(-1) << away;
        // 1LL << 40 has zeros in its low 32 bits. If the value were narrowed to int it would
        // become 0 and give the offline colour, so this row guards the 64-bit type.
        QTest::newRow("larger keeps it") << qint64(1LL << 40) << away;
    }
    void dot()
    {
        QFETCH(qint64, online);
        QFETCH(QColor, color);
        FriendsListItem item;
        // Starts from the away colour, so a value that should change nothing is recognised by that
        // colour still being there.
        item.SetOnlineStatus(2);
        item.SetOnlineStatus(online);
        QCOMPARE(item.dotColor(), color);
    }

    void emptyListShowsTheNotice()
    {
        MatchFixture f;
        server.lists = { listReply({}) };
        FriendsListController page;
        QVERIFY(page.loading());
        // The scripted fetch does not suspend without a gate, so the reply is already applied when
        // this returns and no event loop is needed.
        page.componentComplete();
        QVERIFY(!page.loading());
        QVERIFY(page.noticeVisible());
        QCOMPARE(page.noticeText(), L::GetLocalizedValue(QStringLiteral("NoFriends")));
        QCOMPARE(page.rows()->rowCount(), 0);

        // The next pass of the loop brings a friend and a request, in the server's order.
        server.lists = { listReply({ entry(5, 3), entry(9, 2) }) };
        // Moves the page's clock by one whole refresh interval instead of waiting in real time.
        FrameClock::instance().step(FriendsListController::kRefreshSeconds);
        QVERIFY(!page.noticeVisible());
        QCOMPARE(page.rows()->rowCount(), 2);
        const QModelIndex second = page.rows()->index(1);
        // Row names count from zero by position and not by player id: player 9 in the second row
        // is "friend-1".
        QCOMPARE(second.data(FriendsRows::NameRole).toString(), QStringLiteral("friend-1"));
        QCOMPARE(second.data(FriendsRows::PlayerIdRole).toInt(), 9);
        QVERIFY(second.data(FriendsRows::ButtonsVisibleRole).toBool());
        QVERIFY(!page.rows()->index(0).data(FriendsRows::ButtonsVisibleRole).toBool());
        // Binding a row view reads its avatar and checks its digest; out of range binds nothing.
        page.rowBound(1);
        // Two rows exist, with indexes 0 and 1, so 2 is the first index out of range.
        page.rowBound(2);
        // Skips the two "list" entries of the first fetch and the refresh. What remains must be
        // exactly one avatar read and one digest check for player 9, so a request from rowBound(2)
        // would show up here.
        QCOMPARE(server.log.mid(2), QStringList({ "avatar 9", "hash 9" }));
    }

    void failedFetchRetriesSilently()
    {
        MatchFixture f;
        // One failure of each kind, no reply and a refusing reply, before the fetch that succeeds.
        server.lists = { std::nullopt, answer(Codes::RESPONSE_NOK), listReply({ entry(5, 3) }) };
        FriendsListController page;
        page.componentComplete();
        QVERIFY(page.loading());
        FrameClock::instance().step(FriendsListController::kRetrySeconds);
        QVERIFY(page.loading());
        FrameClock::instance().step(FriendsListController::kRetrySeconds);
        QVERIFY(!page.loading());
        QCOMPARE(page.rows()->rowCount(), 1);
        // The first fetch plus one for each of the two retry steps.
        QCOMPARE(count(server.log, QStringLiteral("list")), 3);
        QVERIFY(toasts.isEmpty());
    }

    void leavingStopsEverything()
    {
        MatchFixture f;
        Gate gate;
        server.lists = { listReply({ entry(5, 3) }) };
        server.listGate = &gate;
        FriendsListController page;
        page.componentComplete();
        // The page is left while the fetch is held at the gate, so the reply arrives when the
        // friends page is no longer current.
        SharedResources::CURRENT_PAGE = Config::PAGE_MAIN_MENU;
        emit gate.opened();
        QCoreApplication::processEvents();
        QCOMPARE(page.rows()->rowCount(), 0);
        // The dropped reply must not touch the page at all, so it stays in the loading state it
        // had when left.
        QVERIFY(page.loading());
        // Neither the loop nor a retry fetches again.
        server.listGate = nullptr;
        // The gate is off now, so a fetch started by either step would be logged at once; the
        // count has to stay at 1.
        FrameClock::instance().step(FriendsListController::kRefreshSeconds);
        FrameClock::instance().step(FriendsListController::kRefreshSeconds);
        QCOMPARE(count(server.log, QStringLiteral("list")), 1);
    }

    void acceptAndReject_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<FriendsRequests::Reply>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("refetched");
        const QString saved = QStringLiteral("Your changes were saved successfully!");
        // Action 2 accepts and 3 rejects. A reply code of 100 is the success case: it toasts and
        // fetches the list again, while the failure rows expect no second fetch.
        QTest::newRow("accept, OK") << 2 << FriendsRequests::Reply(answer(100)) << QStringList { saved }
                                    << true;
        QTest::newRow("accept, OK with a message")
            << 2 << FriendsRequests::Reply(answer(100, QStringLiteral("Now friends")))
            << QStringList { saved, "Now friends" } << true;
        QTest::newRow("reject, no reply") << 3 << FriendsRequests::Reply()
                                          << QStringList { "No connection… Please try again later" } << false;
        QTest::newRow("reject, -100")
            << 3 << FriendsRequests::Reply(answer(-100))
            << QStringList { "Something went wrong… Contact support for more information" } << false;
        QTest::newRow("reject, other code with a message")
            << 3 << FriendsRequests::Reply(answer(7, QStringLiteral("Not now"))) << QStringList { "Not now" }
            << false;
        // An unknown code without a message is silent: no toast and no refetch.
        QTest::newRow("accept, other code without a message")
            << 2 << FriendsRequests::Reply(answer(7)) << QStringList {} << false;
    }
    void acceptAndReject()
    {
        QFETCH(int, action);
        QFETCH(FriendsRequests::Reply, reply);
        QFETCH(QStringList, shown);
        QFETCH(bool, refetched);
        MatchFixture f;
        Gate gate;
        server.lists = { listReply({ entry(5, 3), entry(9, 2) }) };
        server.answerReply = reply;
        server.answerGate = &gate;
        FriendsListController page;
        page.componentComplete();
        // Row 1 is player 9, so the request must carry 9 and not the row index.
        page.tapRow(1, action);
        QCOMPARE(server.log.last(), QStringLiteral("%1 9").arg(action == 2 ? "accept" : "reject"));
        QVERIFY(server.waitingWhileAnswering);
        // The answer is still held at the gate, so the dialog has to stay up until the reply
        // comes.
        QVERIFY(SharedResources::waitingDialog->IsShowing());
        emit gate.opened();
        // Spins the event loop until the resumed request has hidden the dialog; the checks below
        // look at what followed the reply.
        QTRY_VERIFY(!SharedResources::waitingDialog->IsShowing());
        QCOMPARE(toasts, shown);
        QCOMPARE(count(server.log, QStringLiteral("list")), refetched ? 2 : 1);
        QCOMPARE(f.cues[SharedResources::Audio::TabButtonSound].plays, 1);
    }

    void closingTheCardRefetches()
    {
        MatchFixture f;
        server.lists = { listReply({ entry(5, 3) }) };
        FriendsListController page;
        page.componentComplete();
        // Action 1 opens the card for the row's player.
        page.tapRow(0, 1);
        QVERIFY(page.card()->visible());
        QCOMPARE(page.card()->playerId(), 5);
        QCOMPARE(count(server.log, QStringLiteral("list")), 1);
        page.card()->close();
        QCOMPARE(count(server.log, QStringLiteral("list")), 2);

        // The shell's player card gets the refresh as its close action.
        struct Card : PlayerCardDialog
        {
            QList<int> shown;
            std::function<void()> onClose;
            void Show(int playerId, std::function<void()> closeDialogAction) override
            {
                shown << playerId;
                // Kept so that the test can decide when the card closes.
                onClose = std::move(closeDialogAction);
            }
            bool GetVisibility() override { return !shown.isEmpty(); }
        } card;
        Service<PlayerCardDialog>::install(&card);
        page.tapRow(0, 1);
        QCOMPARE(card.shown, QList<int>({ 5 }));
        // With a card service installed the page hands the player to it, and its own card stays
        // hidden.
        QVERIFY(!page.card()->visible());
        QCOMPARE(count(server.log, QStringLiteral("list")), 2);
        card.onClose();
        QCOMPARE(count(server.log, QStringLiteral("list")), 3);
        // The card is a local variable, so the service must let go of it before the function ends.
        Service<PlayerCardDialog>::install(nullptr);
    }
};

QTEST_MAIN(TestFriendsList)
#include "tst_friendslist.moc"

// The player card: buttons, icon and bio by friendship state, moderation buttons by permission,
// rebinding on every Show, confirmations, actions with their toasts and refetch, the level bar,
// and the retry while visible.

#include "SocialTestSupport.h"

#include "shell/dialogs/WaitingDialog.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "social/card/ProfileDialog.h"
#include "startup/AccountManager.h"
#include "startup/Config.h"
#include "protocol/Service.h"

#include <QCoreApplication>
#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using L = LocalizationManager;
using S = SharedResources;
using B = ProfileDialog::Button;

namespace {
// The signed-in player. It differs from 7 and 8, which stand for other players throughout the
// tests.
constexpr int kMe = 10;

QString txt(const char *key)
{
    // Looked up instead of written out, so expectations follow the loaded language and do not
    // break when a text is reworded.
    return L::GetLocalizedValue(QString::fromLatin1(key));
}
} // namespace

class TestPlayerCard : public QObject
{
    Q_OBJECT

    ScriptedPlayers server;
    // Not owned here. It is the one shared instance, so whatever a test leaves on it would reach
    // the next test if init did not reset it.
    ProfileDialog *card = nullptr;

    // Shows the card and lets its fetch come back.
    void show(int id, std::function<void()> onClose = {})
    {
        // Starts the fetch; the frame after it lets the reply be applied. Tests that need the
        // reply to stay pending call Show on the card directly.
        card->Show(id, std::move(onClose));
        SocialFixture::frames(1);
    }
    QString buttons() const
    {
        // Indexed by ProfileDialog::Button, so the order and number of names must match that enum
        // up to ButtonCount. The result lists visible buttons in this order, for example "remove
        // block" for a friend.
        static const char *names[] = { "add", "remove", "block", "accept", "reject", "unblock" };
        QStringList shown;
        for (int b = 0; b < ProfileDialog::ButtonCount; ++b)
            if (card->buttonVisible(B(b)))
                shown << QString::fromLatin1(names[b]);
        return shown.join(QLatin1Char(' '));
    }
    // Same idea as buttons(), in the fixed order warn, kick, mute; a moderator's card reads "warn
    // mute".
    QString moderation() const
    {
        QStringList shown;
        if (card->warnVisible())
            shown << QStringLiteral("warn");
        if (card->kickVisible())
            shown << QStringLiteral("kick");
        if (card->muteVisible())
            shown << QStringLiteral("mute");
        return shown.join(QLatin1Char(' '));
    }
    void setPermissions(const QString &permission)
    {
        StringSet set;
        // An empty string means no permission, so it must give an empty set and not a set holding
        // an empty string.
        if (!permission.isEmpty())
            set.insert(permission);
        AccountManager::SetPermissions(set);
    }

private slots:
    void initTestCase()
    {
        SocialFixture::setUpOnce();
        Service<PlayerRequests>::install(&server);
        ProfileDialog::install();
        card = ProfileDialog::instance();
    }
    // The test object owns the server, so the service drops its pointer before that object is
    // destroyed.
    void cleanupTestCase() { Service<PlayerRequests>::install(nullptr); }
    void init()
    {
        L::LoadLocalizedText(QStringLiteral("EN"));
        DialogKit::install();
        DialogKit::hideAllForTests();
        card->resetForTests();
        // Assigning keeps the address that was registered once in initTestCase, while the log,
        // profiles and gates start empty.
        server = ScriptedPlayers {};
        // Actions succeed unless a test scripts something else, as actionReplies does.
        server.actionReply = reply(Codes::RESPONSE_OK);
        AccountManager::SetUserId(kMe);
        // Removes the permission a moderation test may have set; otherwise its buttons would
        // appear on later cards.
        setPermissions({});
    }

    void stateTable_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("bio");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("notice");
        QTest::newRow("stranger") << 7 << 0 << "add block"
                                  << "" << true << false << false;
        QTest::newRow("request sent") << 7 << 1 << "remove"
                                      << "pending" << true << false << false;
        QTest::newRow("request received") << 7 << 2 << "block accept reject"
                                          << "pending" << true << false << false;
        QTest::newRow("friends") << 7 << 3 << "remove block"
                                 << "friends" << true << false << false;
        QTest::newRow("I blocked") << 7 << 4 << "unblock"
                                   << "blocked" << false << true << false;
        // States 4 and 5 both swap the bio for the block panel. Only 5 adds the notice, and it
        // offers "block" where 4 offers "unblock".
        QTest::newRow("I am blocked") << 7 << 5 << "block"
                                      << "blocked" << false << true << true;
        // 9 lies outside the states 0 to 5 and must fall back to the same look as 0.
        QTest::newRow("unknown state reads as stranger") << 7 << 9 << "add block"
                                                         << "" << true << false << false;
        // State 0 would give "add block" on another player's card; on the own card the id wins and
        // no button shows.
        QTest::newRow("own card") << kMe << 0 << ""
                                  << "" << true << false << false;
    }
    void stateTable()
    {
        QFETCH(int, id);
        QFETCH(int, state);
        server.profiles[id] = player(id, state);
        show(id);
        QCOMPARE(card->gamerTag(), QStringLiteral("player%1").arg(id));
        // QTEST compares with the data column of that name, which is why these columns are not
        // fetched above.
        QTEST(buttons(), "buttons");
        QTEST(card->statusIcon(), "icon");
        QTEST(card->bioVisible(), "bio");
        QTEST(card->blockPanelVisible(), "panel");
        QTEST(card->blockedNoticeVisible(), "notice");
        // The text is bound in every state, including the blocked ones where bioVisible is false.
        QCOMPARE(card->bio(), QStringLiteral("bio of %1").arg(id));
        QCOMPARE(card->levelText(), txt("Level") + QStringLiteral(" : 3"));
        QCOMPARE(card->scoreText(), QStringLiteral("50 ") + txt("Score"));
    }

    // State 4 right after state 5 of another player: the unblock button, no notice.
    void blockedStatesInTurn()
    {
        server.profiles[7] = player(7, 5);
        server.profiles[8] = player(8, 4);
        show(7);
        QVERIFY(card->blockedNoticeVisible() && !card->unblockVisible());
        // Shown without closing the first card, so whatever state 5 switched on has to be switched
        // off by this binding.
        show(8);
        QVERIFY(!card->blockedNoticeVisible());
        QVERIFY(card->unblockVisible());
    }

    void moderationByPermission_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("other");
        QTest::newRow("player") << ""
                                << "";
        QTest::newRow("moderator") << Config::PERMISSION_MODERATOR << "warn mute";
        QTest::newRow("admin") << Config::PERMISSION_ADMIN << "warn kick mute";
    }
    void moderationByPermission()
    {
        QFETCH(QString, permission);
        // Set before the card is shown, so the permission is in place when the card is bound.
        setPermissions(permission);
        server.profiles[7] = player(7, 0);
        server.profiles[kMe] = player(kMe, 0);
        show(7);
        QTEST(moderation(), "other");
        // Never on the own card, also right after someone else's.
        show(kMe);
        // The card of player 7 has just shown the moderation buttons for the privileged rows, so
        // this also proves that they are hidden again and not merely left off by default.
        QCOMPARE(moderation(), QString());
        QCOMPARE(buttons(), QString());
    }

    // Warn on the second of two cards warns only the second player, once.
    void warnActsOnThePlayerShown()
    {
        setPermissions(Config::PERMISSION_MODERATOR);
        server.profiles[7] = player(7, 0);
        server.profiles[8] = player(8, 0);
        show(7);
        show(8);
        // Only opens the question; the warning goes out after the confirm below.
        card->pressWarn();
        QVERIFY(S::yesOrNoDialog->IsShowing());
        QCOMPARE(S::yesOrNoDialog->title(), txt("AreYouSure"));
        S::yesOrNoDialog->pressConfirm();
        SocialFixture::frames(1);
        // The filter keeps every entry containing "warn". A single "warn 8" rules out both a
        // second request and one for player 7 left over from the earlier Show.
        QCOMPARE(server.log.filter(QStringLiteral("warn")), QStringList { QStringLiteral("warn 8") });
        QCOMPARE(SocialFixture::toastText(), txt("WarningSuccessfullySent"));
        // The same card then has its mute refused, which covers the failure toast without another
        // Show.
        server.moderationResult = false;
        card->pressMute();
        S::yesOrNoDialog->pressConfirm();
        SocialFixture::frames(1);
        QCOMPARE(SocialFixture::toastText(), txt("SomethingWrongHappened"));
    }

    // Adding toasts "SentFriendRequest", then the refetch shows state 1 with "Remove Friend".
    void addThenRequestSent()
    {
        server.profiles[7] = player(7, 0);
        show(7);
        // Changed between the first fetch and the action, so the new state can reach the card only
        // through the refetch.
        server.profiles[7] = player(7, 1);
        card->pressAdd();
        SocialFixture::frames(1);
        QVERIFY(!S::waitingDialog->IsShowing());
        QVERIFY(server.log.contains(QStringLiteral("add 7")));
        QCOMPARE(SocialFixture::toastText(), txt("SentFriendRequest"));
        // One fetch from show and one after the successful add.
        QCOMPARE(server.log.filter(QStringLiteral("profile 7")).size(), 2);
        QCOMPARE(buttons(), QStringLiteral("remove"));
    }

    void actionReplies_data()
    {
        QTest::addColumn<std::optional<DataClass>>("answer");
        QTest::addColumn<QString>("toast");
        // 1 means only the fetch made by show; 2 means that the action also refetched. Failures,
        // with or without a message, must stay at 1.
        QTest::addColumn<int>("fetches");
        QTest::newRow("no reply") << std::optional<DataClass>() << txt("NoConnectionPleaseTryAgain") << 1;
        QTest::newRow("failure without message")
            << std::optional(reply(Codes::RESPONSE_NOK)) << txt("SomethingWrongHappened") << 1;
        QTest::newRow("failure with message")
            << std::optional(reply(Codes::RESPONSE_NOK, QStringLiteral("Not now"))) << "Not now" << 1;
        // A message from the server takes the place of the standard text as the toast left
        // showing, for success as well as for failure.
        QTest::newRow("done, with the server's message")
            << std::optional(reply(Codes::RESPONSE_OK, QStringLiteral("Friends now"))) << "Friends now" << 2;
        QTest::newRow("done") << std::optional(reply(Codes::RESPONSE_OK))
                              << txt("ChangesWereSavedSuccessfully") << 2;
    }
    void actionReplies()
    {
        QFETCH(std::optional<DataClass>, answer);
        server.actionReply = answer;
        // State 2 is the one in which the card offers Accept.
        server.profiles[7] = player(7, 2);
        show(7);
        card->pressAccept();
        SocialFixture::frames(1);
        QVERIFY(server.log.contains(QStringLiteral("accept 7")));
        QTEST(SocialFixture::toastText(), "toast");
        QTEST(int(server.log.filter(QStringLiteral("profile")).size()), "fetches");
    }

    // Remove and block ask first; "no" sends nothing.
    void confirmations_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("block");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sent");
        // Both rows use state 3, where Remove and Block are offered together.
        QTest::newRow("remove") << 3 << false << txt("ConfirmRemoveFriend") << "remove 7";
        QTest::newRow("block") << 3 << true << txt("ConfirmBlockFriend") << "block 7";
    }
    void confirmations()
    {
        QFETCH(int, state);
        QFETCH(bool, block);
        server.profiles[7] = player(7, state);
        show(7);
        block ? card->pressBlock() : card->pressRemove();
        QVERIFY(S::yesOrNoDialog->IsShowing());
        QTEST(S::yesOrNoDialog->title(), "title");
        S::yesOrNoDialog->pressCancel();
        SocialFixture::frames(1);
        // Compares the whole log: after "no" it may hold nothing but the fetch made by show.
        QCOMPARE(server.log, QStringList { QStringLiteral("profile 7") });
        // Asks again from the same card, so a cancelled question must not prevent a later
        // confirmed one.
        block ? card->pressBlock() : card->pressRemove();
        S::yesOrNoDialog->pressConfirm();
        SocialFixture::frames(1);
        QFETCH(QString, sent);
        QVERIFY(server.log.contains(sent));
    }

    void levelBar_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::addColumn<double>("target");
        // The target is the share of the way between the two level bounds: (150 - 100) / (200 -
        // 100) = 0.5.
        QTest::newRow("half way") << 150 << 100 << 200 << 0.5;
        // 350 / 100 would be 3.5, so the target is held at 1.0. The next row gives -0.5 and is
        // held at 0.0.
        QTest::newRow("above the next level") << 450 << 100 << 200 << 1.0;
        QTest::newRow("below the current level") << 50 << 100 << 200 << 0.0;
        // The bounds leave no distance to divide by; the bar counts as full.
        QTest::newRow("equal bounds") << 100 << 100 << 100 << 1.0;
    }
    void levelBar()
    {
        QFETCH(int, score);
        QFETCH(int, current);
        QFETCH(int, next);
        QFETCH(double, target);
        server.profiles[7] = player(7, 0, score, current, next);
        show(7);
        QVERIFY(card->slidingAreaVisible());
        QCOMPARE(card->levelTarget(), target);
        // At most 0.01 a frame, and the animation ends.
        double last = card->levelProgress();
        // A full bar needs about 100 frames at 0.01 each, so 150 leave room for the animation to
        // finish.
        for (int i = 0; i < 150; ++i) {
            SocialFixture::frames(1);
            // The small addition absorbs floating-point rounding in the difference of two progress
            // values.
            QVERIFY(std::abs(card->levelProgress() - last) <= ProfileDialog::kBarStep + 1e-9);
            last = card->levelProgress();
        }
        QVERIFY(!card->barMoving());
        // The bar may stop a little short of the target, so it is compared within the tolerance
        // and not for equality.
        QVERIFY(std::abs(card->levelProgress() - target) <= ProfileDialog::kBarTolerance);
    }

    // No profile: "..." stays and the fetch is tried every second while the card shows.
    void retriesWhileVisible()
    {
        show(7);
        QCOMPARE(card->gamerTag(), QStringLiteral("..."));
        // With the frame inside show this makes 31, too few for a retry, so the log still has one
        // entry.
        SocialFixture::frames(30);
        QCOMPARE(server.log.size(), 1);
        // Now 62 frames have passed since Show, just over the retry interval, and the second fetch
        // must be there.
        SocialFixture::frames(31);
        QCOMPARE(server.log.size(), 2);
        server.profiles[7] = player(7, 0);
        // Another interval. The profile exists by now, so the third fetch fills in the card.
        SocialFixture::frames(61);
        QCOMPARE(card->gamerTag(), QStringLiteral("player7"));
        QCOMPARE(server.log.size(), 3);
        // Closed: the next retry does not happen.
        server.profiles.remove(8);
        // Player 8 has no profile, so this fetch fails and would be retried if the card stayed
        // open.
        show(8);
        QVERIFY(card->Close());
        SocialFixture::frames(130);
        // Three fetches for player 7 and one for player 8. The 130 frames would have been enough
        // for two more.
        QCOMPARE(server.log.size(), 4);
    }

    // A profile that comes back after another player's card opened is dropped.
    void lateReplyDropped()
    {
        Gate first, second;
        // Each player's fetch has its own gate, so the test can choose the order in which the
        // replies arrive.
        server.profileGates = { { 7, &first }, { 8, &second } };
        server.profiles[7] = player(7, 3);
        server.profiles[8] = player(8, 0);
        card->Show(7, {});
        card->Show(8, {});
        // The later request is answered first; the reply for player 7 then arrives while the card
        // belongs to player 8.
        emit second.opened();
        QCoreApplication::processEvents();
        QCOMPARE(card->gamerTag(), QStringLiteral("player8"));
        emit first.opened();
        QCoreApplication::processEvents();
        SocialFixture::frames(1);
        QCOMPARE(card->gamerTag(), QStringLiteral("player8"));
        // Player 7 is a friend, so applying the late reply would give "remove block" and the
        // "friends" icon. Checking more than the tag also catches a partial overwrite.
        QCOMPARE(buttons(), QStringLiteral("add block"));
        QCOMPARE(card->statusIcon(), QString());
    }

    // The back button runs the close action; the back key hides the card without it.
    void closing()
    {
        server.profiles[7] = player(7, 0);
        int closed = 0;
        show(7, [&closed] { ++closed; });
        card->pressBack();
        QVERIFY(!card->GetVisibility());
        QCOMPARE(closed, 1);
        // The card gets a fresh close action, so a count that stays at 1 shows that the back key
        // did not run it, not that none was set.
        show(7, [&closed] { ++closed; });
        S::instance()->backKeyPressed();
        SocialFixture::frames(1);
        QVERIFY(!card->GetVisibility());
        QCOMPARE(closed, 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below.
QTEST_MAIN(TestPlayerCard)
#include "tst_playercard.moc"

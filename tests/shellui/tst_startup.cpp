// The start-up sequence against a scripted server: the entrance request and its retries, every
// entrance answer, the update dialog, the rules and the sign-in, a signed-in restart, the asset
// check's pacing, and a second load of the splash page.

#include "support/ShellUiFakes.h"

#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Timings.h"
#include "shell/dialogs/DialogAuthentication.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/MessageDialog.h"
#include "shell/dialogs/UpdateDialog.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "shell/splash/Scene.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QtTest>

#include <memory>

using namespace lumeno;
using namespace lumeno::test;
using S = SharedResources;
using L = LocalizationManager;
using Kind = ScriptedServer::Kind;

namespace {

// Expected labels are looked up by key, so the checks do not hard-code the words of one language.
QString text(QLatin1String key)
{
    return L::GetLocalizedValue(key);
}

// Builds an entrance answer. The settings are filled in whatever the response code is, unless
// withSettings is false, which leaves both optional blocks empty. The tests look for these same
// values later: 900 in SharedData::TicketTimeCharge and the two names in
// SharedData::AvailableGames.
DataClass entrance(int response, const QString &message = {}, bool withSettings = true)
{
    DataClass d;
    d.response = response;
    d.message = message;
    if (withSettings) {
        d.coinChargeSettings.emplace().ticketChargeTime = 900;
        d.gameSettings.emplace().availableGames = QList<QString> { "DotsAndBoxes", "TapFast" };
    }
    return d;
}

// emplace() creates the optional update block and returns a reference to it, so the fields are
// written straight into d before it is returned.
DataClass update(int response, int version, bool force, const QString &changes = {})
{
    DataClass d;
    d.response = response;
    UpdateInfoClass &info = d.updateInfo.emplace();
    info.version = version;
    info.isForce = force;
    info.changes = changes;
    return d;
}

// Covers the five dialogs the start-up can raise, so one check shows that a step left the screen
// clear.
bool anyDialogShowing()
{
    return S::yesOrNoDialog->IsShowing() || S::messageDialog->IsShowing() || S::updateDialog->IsShowing()
        || S::waitingDialog->IsShowing() || Dialogs::dialogAuthentication->IsShowing();
}

} // namespace

// Each test loads the page with openSplash(), feeds it replies by kind through
// env.server.answer(), and lets time pass with step() or run(). QtTest calls init() before and
// cleanup() after each test function, and again for each data row, so a row starts from fresh
// counters and no page.
class TestStartup : public QObject
{
    Q_OBJECT

    ShellUiEnvironment env;
    // Owned here so that a test can destroy the page with scene.reset() while requests are still
    // unanswered.
    std::unique_ptr<Scene> scene;

    // The page is selected before start(), and the step() gives it one turn before the test looks
    // at it. On a second call the new Scene is built before the assignment destroys the old one,
    // so both exist for a moment. The returned pointer is valid until the next openSplash() or
    // scene.reset().
    Scene *openSplash()
    {
        scene = std::make_unique<Scene>();
        S::OnPageSelected(Config::PAGE_SPLASH_SCREEN);
        scene->start();
        step();
        return scene.get();
    }

private slots:
    void init()
    {
        env.setUp();
        // Version 10 is the baseline for updateCheck: 9 is older, 10 the same and 11 newer.
        Config::APP_VERSION = 10;
        // These are statics and outlive a row. Without the reset, the row "admitted without
        // settings" would still read the 900 left by the "admitted" row before it, where it
        // expects 0.
        SharedData::TicketTimeCharge = 0;
        SharedData::AvailableGames.clear();
    }
    void cleanup()
    {
        // The page goes first, so its destructor runs while the environment is still set up.
        scene.reset();
        env.tearDown();
    }

    void noReplyRetriesEverySecond()
    {
        openSplash();
        QCOMPARE(scene->status(), text(L::Keys::Loading));
        QCOMPARE(env.server.requests(Kind::Entrance), 1);

        // std::nullopt plays a request that ended without a reply, as opposed to an answer that
        // refuses entry.
        QVERIFY(env.server.answer(Kind::Entrance, std::nullopt));
        step();
        QCOMPARE(scene->status(), text(L::Keys::NO_CONNECTION_STILL_TRYING));
        // The two runs bracket the one-second delay: after about 0.95 s there is still one
        // request, and by about 1.05 s the second has gone out.
        run(0.95);
        QCOMPARE(env.server.requests(Kind::Entrance), 1);
        run(0.1);
        QCOMPARE(env.server.requests(Kind::Entrance), 2);

        // A second failure waits the same second again, which shows that the retry re-arms itself
        // and is not a single extra attempt.
        QVERIFY(env.server.answer(Kind::Entrance, std::nullopt));
        run(1.05);
        QCOMPARE(env.server.requests(Kind::Entrance), 3);
        // The account is not refreshed while the entrance has not been granted.
        QCOMPARE(env.account.refreshes, 0);
        QVERIFY(!anyDialogShowing());
    }

    void retryDelayFollowsTheTimings()
    {
        // Set before the page opens. With 250 ms the second request is out within 0.3 s; with the
        // usual second the count would still be 1.
        Timings::current().entranceRetryMs = 250;
        openSplash();
        env.server.answer(Kind::Entrance, std::nullopt);
        run(0.3);
        QCOMPARE(env.server.requests(Kind::Entrance), 2);
    }

    void entranceAnswers_data()
    {
        QTest::addColumn<int>("response");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("dialog");
        // Counts the entrance requests in total, the first included: 2 means that OK sent another
        // one, 1 that none followed.
        QTest::addColumn<int>("requestsAfterOk");
        QTest::addColumn<int>("quits");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<int>("ticketCharge");
        QTest::newRow("server down, with message: OK asks again")
            << -200 << "Down for a while" << true << true << 2 << 0 << 0 << 0;
        QTest::newRow("server down, no message: stuck") << -200 << "" << true << false << 1 << 0 << 0 << 0;
        QTest::newRow("wrong application, with message: OK quits")
            << -201 << "Get the new app" << true << true << 1 << 1 << 0 << 0;
        QTest::newRow("wrong application, no message: stuck")
            << -201 << "" << true << false << 1 << 0 << 0 << 0;
        QTest::newRow("other answer: stuck") << 555 << "" << true << false << 1 << 0 << 0 << 0;
        QTest::newRow("admitted") << 100 << "" << true << false << 1 << 0 << 1 << 900;
        // The sign-in does not depend on the settings: one refresh still happens, and the ticket
        // time stays at the 0 set by init().
        QTest::newRow("admitted without settings: still signs in")
            << 100 << "" << false << false << 1 << 0 << 1 << 0;
        // This answer carries the same settings as the "admitted" row, yet 0 is expected: with 201
        // the ticket time is not taken over, though the sign-in goes ahead.
        QTest::newRow("admitted with a new device id") << 201 << "" << true << false << 1 << 0 << 1 << 0;
    }

    void entranceAnswers()
    {
        QFETCH(int, response);
        QFETCH(QString, message);
        QFETCH(bool, settings);
        QFETCH(bool, dialog);
        QFETCH(int, requestsAfterOk);
        QFETCH(int, quits);
        QFETCH(int, refreshes);
        QFETCH(int, ticketCharge);
        // With the rules already agreed, an admitted row goes on to the sign-in and does not stop
        // at the rules dialog.
        env.account.prefs["RulesAgree"] = 1;
        openSplash();
        env.server.answer(Kind::Entrance, entrance(response, message, settings));
        step();

        QCOMPARE(S::messageDialog->IsShowing(), dialog);
        if (dialog) {
            QCOMPARE(S::messageDialog->message(), message);
            // What OK does depends on the code: for -200 it asks for entrance again, for -201 it
            // quits the application.
            S::messageDialog->pressConfirm();
        }
        // Three seconds is well past the one-second retry delay, so a "stuck" row that still
        // counts 1 request shows that a refusal does not start the retry. In the -200 row the
        // second request is left unanswered, so the count rests at 2.
        run(3.0);
        QCOMPARE(env.server.requests(Kind::Entrance), requestsAfterOk);
        QCOMPARE(env.quits, quits);
        QCOMPARE(env.account.refreshes, refreshes);
        QCOMPARE(SharedData::TicketTimeCharge, ticketCharge);
        if (response == 100 && settings)
            QCOMPARE(SharedData::AvailableGames, (QStringList { "DotsAndBoxes", "TapFast" }));
        // No row has a signed-in account, so even an admitted one stays on the splash page.
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_SPLASH_SCREEN);
    }

    void serverDownThenUp()
    {
        env.account.signIn(5);
        openSplash();
        env.server.answer(Kind::Entrance, entrance(-200, "Maintenance"));
        // No time passes between the press and the next answer, so OK has to send the new request
        // at once and not wait for the retry delay.
        S::messageDialog->pressConfirm();
        QVERIFY(env.server.answer(Kind::Entrance, entrance(100)));
        step();
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_MAIN_MENU);
    }

    void updateCheck_data()
    {
        QTest::addColumn<int>("response");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("shown");
        // An equal version is not an update, even when the answer marks it as forced.
        QTest::newRow("same version") << 100 << 10 << true << false;
        QTest::newRow("older version") << 100 << 9 << false << false;
        // The response code comes first: version 11 is newer and forced, but a refused answer
        // shows nothing.
        QTest::newRow("refused") << -100 << 11 << true << false;
        QTest::newRow("newer, forced") << 100 << 11 << true << true;
        QTest::newRow("newer, optional") << 100 << 11 << false << true;
    }

    void updateCheck()
    {
        QFETCH(int, response);
        QFETCH(int, version);
        QFETCH(bool, force);
        QFETCH(bool, shown);
        openSplash();
        env.server.answer(Kind::Update, update(response, version, force, "New games\nFaster lobby"));
        step();
        S::UpdateDialog *d = S::updateDialog;
        QCOMPARE(d->IsShowing(), shown);
        // The checks below read an open dialog, so rows that expect none end here.
        if (!shown)
            return;
        QCOMPARE(d->changeLog(), QString("New games\nFaster lobby"));
        // A forced update takes away both ways out, the close button and cancelling.
        QCOMPARE(d->closeVisible(), !force);
        QCOMPARE(d->isCancelable(), !force);

        S::instance()->backKeyPressed();
        step();
        QCOMPARE(d->IsShowing(), force); // a forced update cannot be waved away
        // Back has closed the optional dialog by now. Showing it again lets both rows press the
        // update button; the forced one was still open.
        d->Show();

        d->pressUpdate();
        QVERIFY(!d->IsShowing());
        QCOMPARE(env.links.opened, QStringList { "market://details?id=com.lumeno.game" });
    }

    void noUpdateReplyShowsNothing()
    {
        openSplash();
        env.server.answer(Kind::Update, std::nullopt);
        // Unlike the entrance, the update request is not retried: two seconds is twice the
        // entrance delay, and the count stays at 1.
        run(2.0);
        QVERIFY(!S::updateDialog->IsShowing());
        QCOMPARE(env.server.requests(Kind::Update), 1);
    }

    // The update answer may come after the splash page has gone; the dialog still shows.
    void lateUpdateShowsOverTheNextPage()
    {
        env.account.signIn(5);
        openSplash();
        env.server.answer(Kind::Entrance, entrance(100));
        // The page is destroyed with its update request still open, so the dialog shown for
        // version 12 cannot depend on the Scene.
        scene.reset();
        env.server.answer(Kind::Update, update(100, 12, false));
        QVERIFY(S::updateDialog->IsShowing());
    }

    // No agreement is stored at this point, so being admitted leads to the rules before the
    // sign-in.
    void firstRunShowsTheRules()
    {
        openSplash();
        env.server.answer(Kind::Entrance, entrance(100));
        S::YesOrNoDialog *rules = S::yesOrNoDialog;
        QVERIFY(rules->IsShowing());
        QCOMPARE(rules->title(), text(L::Keys::EULA));
        QCOMPARE(rules->yesLabel(), text(L::Keys::LETS_PLAY));
        QCOMPARE(rules->noLabel(), text(L::Keys::RULES));
        QVERIFY(rules->stayOnTop());

        // The cancel button carries the RULES label: it opens the rules link for the current
        // language and leaves the dialog up, so reading the rules does not count as an answer.
        rules->pressCancel();
        QVERIFY(rules->IsShowing());
        QCOMPARE(env.links.opened, QStringList { Config::EULA_LINK + "en" });
        // Back neither closes the rules nor quits, which leaves the confirm button as the way on.
        S::instance()->backKeyPressed();
        step();
        QVERIFY(rules->IsShowing());
        QCOMPARE(env.quits, 0);

        // Confirming stores the agreement and brings up the sign-in dialog in the same call, with
        // no step() in between.
        rules->pressConfirm();
        QVERIFY(!rules->IsShowing());
        QCOMPARE(env.account.GetRulesAgree(), 1);
        QVERIFY(Dialogs::dialogAuthentication->IsShowing());

        // The next run goes straight to the sign-in.
        DialogKit::hideAllForTests();
        // The environment is kept, so the stored agreement still holds. All dialogs were hidden
        // just before, so a sign-in dialog seen now comes from this second run.
        openSplash();
        env.server.answer(Kind::Entrance, entrance(100));
        QVERIFY(!rules->IsShowing());
        QVERIFY(Dialogs::dialogAuthentication->IsShowing());
    }

    void signedInRestartGoesStraightToTheMainMenu()
    {
        env.account.signIn(77);
        openSplash();
        // A stored account alone does not open the main menu; the page waits for the entrance
        // answer.
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_SPLASH_SCREEN);
        env.server.answer(Kind::Entrance, entrance(100));
        step();
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_MAIN_MENU);
        QCOMPARE(env.account.refreshes, 1);
        QVERIFY(!anyDialogShowing());
    }

    void guestRegistrationFromTheSplash()
    {
        env.account.prefs["RulesAgree"] = 1;
        openSplash();
        env.server.answer(Kind::Entrance, entrance(100));
        QVERIFY(Dialogs::dialogAuthentication->IsShowing());
        // Start sends the registration, and the waiting dialog stays up until the reply below
        // brings an account with an id and a credential.
        Dialogs::dialogAuthentication->pressStart();
        QVERIFY(S::waitingDialog->IsShowing());

        DataClass registered;
        registered.response = Codes::RESPONSE_OK;
        AccountData &a = registered.account.emplace();
        a.id = 31;
        a.credential = "c";
        a.gamerTag = "guest_31";
        env.server.answer(Kind::Register, registered);
        step();
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_MAIN_MENU);
        QVERIFY(!anyDialogShowing());
        QCOMPARE(env.account.refreshes, 3); // admission, registration, then the sign-in check again
    }

    void assetCheck_data()
    {
        QTest::addColumn<qint64>("minutesAgo");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<int>("syncs");
        QTest::addColumn<int>("stores");
        QTest::newRow("59 minutes ago: skipped") << qint64(59) << false << true << 0 << 0;
        // The limit is strict: at exactly 60 minutes the check is still skipped, at 61 it runs.
        QTest::newRow("exactly an hour ago: skipped") << qint64(60) << false << true << 0 << 0;
        QTest::newRow("61 minutes ago: runs") << qint64(61) << false << true << 1 << 1;
        // A negative value is the test's mark for "never": it is turned into a stored time of "0".
        QTest::newRow("never checked: runs") << qint64(-1) << false << true << 1 << 1;
        QTest::newRow("debug build: every start") << qint64(59) << true << true << 1 << 1;
        // The sync runs but the time is not stored, so the old time remains and the check is still
        // due at the next start.
        QTest::newRow("a download failed: time not stored") << qint64(61) << false << false << 1 << 0;
    }

    void assetCheck()
    {
        QFETCH(qint64, minutesAgo);
        QFETCH(bool, debug);
        QFETCH(bool, downloaded);
        QFETCH(int, syncs);
        QFETCH(int, stores);
        ManualClock clock;
        // A fixed clock keeps the 60-minute row exact; with a running one it could slip past the
        // hour. For 61 minutes the stored time is 1,750,000,000,000 - 61 * 60,000 =
        // 1,749,996,340,000.
        clock.setEpochMs(1'750'000'000'000);
        Clock::setInstance(&clock);
        env.account.lastAssetsCheck
            = minutesAgo < 0 ? QStringLiteral("0") : QString::number(clock.epochMs() - minutesAgo * 60'000);
        SharedData::Debug = debug;
        env.assets.syncs = 0;
        env.assets.downloaded = downloaded;
        openSplash();
        // The clock is a local, so it is taken out before the comparisons: a failing QCOMPARE
        // returns from the function, and Clock would then keep a pointer to a destroyed object.
        Clock::setInstance(nullptr);
        QCOMPARE(env.assets.syncs, syncs);
        QCOMPARE(env.account.assetCheckStores, stores);
    }

    void reloadingTheSplashRunsTheSequenceAgain()
    {
        env.account.signIn(3);
        openSplash();
        env.server.answer(Kind::Entrance, entrance(100));
        step();
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_MAIN_MENU);

        openSplash(); // credential expiry, app reset or a new language
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_SPLASH_SCREEN);
        // The counts are totals over both loads, so 2 means that each load sent one entrance and
        // one update request.
        QCOMPARE(env.server.requests(Kind::Entrance), 2);
        QCOMPARE(env.server.requests(Kind::Update), 2);
        QCOMPARE(scene->status(), text(L::Keys::Loading));
        env.server.answer(Kind::Entrance, entrance(100));
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_MAIN_MENU);
    }

    void answersForAGoneSplashPageAreDropped()
    {
        openSplash();
        scene.reset();
        // On a living page this failure would bring a retry after a second. Two seconds with the
        // count still at 1 show that the destroyed page starts none.
        env.server.answer(Kind::Entrance, std::nullopt);
        run(2.0);
        QCOMPARE(env.server.requests(Kind::Entrance), 1);
        QVERIFY(!anyDialogShowing());
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

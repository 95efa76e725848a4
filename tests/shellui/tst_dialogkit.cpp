// The dialog kit: what the back key does to each dialog, stay-on-top and non-cancelable
// dialogs, handlers that show their dialog again, toasts that share one view, the password
// checks and replies, the submit-info input kinds, the sign-in paths and the page dialogs.

#include "support/ShellUiFakes.h"

#include "protocol/Codes.h"
#include "shell/dialogs/DialogAuthentication.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/DialogLogin.h"
#include "shell/dialogs/DialogMainMenu.h"
#include "shell/dialogs/DialogPassword.h"
#include "shell/dialogs/DialogPrizes.h"
#include "shell/dialogs/DialogQuitGame.h"
#include "shell/dialogs/DialogSubmitInfo.h"
#include "shell/dialogs/GoToStore.h"
#include "shell/dialogs/MessageDialog.h"
#include "shell/dialogs/Toast.h"
#include "shell/dialogs/UpdateDialog.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "startup/SharedData.h"

#include <QtTest>

using namespace lumeno;
using namespace lumeno::test;
using S = SharedResources;
using L = LocalizationManager;
using Kind = ScriptedServer::Kind;

namespace {

// Expected texts are looked up by key, so a changed translation does not break a check.
QString text(QLatin1String key)
{
    return L::GetLocalizedValue(key);
}

DataClass reply(int response, const QString &message = {})
{
    DataClass d;
    d.response = response;
    d.message = message;
    return d;
}

// An OK reply with the account block from which the password and sign-in paths take the id,
// credential and gamer tag they store.
DataClass accountReply(int id, const QString &credential, const QString &gamerTag = {})
{
    DataClass d = reply(Codes::RESPONSE_OK);
    AccountData &a = d.account.emplace();
    a.id = id;
    a.credential = credential;
    a.gamerTag = gamerTag;
    return d;
}

S::Toast *toast()
{
    return S::Toast::dialogGo();
}

// A reply code for the tables: -1 stands for "no reply".
constexpr int kNoReply = -1;

// Turns a table's code into what the server fake delivers: -1 becomes an empty reply, meaning the
// exchange failed, and OK becomes account 42 with a fresh credential. The message is used only for
// the remaining codes.
ShellRequests::Reply replyFor(int code, const QString &message)
{
    if (code == kNoReply)
        return std::nullopt;
    if (code == Codes::RESPONSE_OK)
        return accountReply(42, QStringLiteral("fresh-credential"), QStringLiteral("guest_42"));
    return reply(code, message);
}

// The cases of the back key table. Rows carry them as int, which QTest can store in a column
// without a metatype declared for the enum.
enum class Open {
    Nothing,
    WaitingFixed,
    WaitingCancelable,
    YesOrNoOnTop,
    YesOrNoPlain,
    UpdateForced,
    UpdateOptional,
    Message
};

} // namespace

// Drives the dialogs through their press methods and reads their state back, with no view
// involved. The dialogs are shared objects that outlive a single test, so a test sets the flags it
// depends on. A reply given through env.server.answer() runs the waiting code before it returns,
// so checks can follow directly; only toasts and other timed effects need step() or run().
class TestDialogKit : public QObject
{
    Q_OBJECT

    ShellUiEnvironment env;

private slots:
    // QtTest calls init() and cleanup() around each data row, not just around each test function,
    // so a row starts with hidden dialogs, an empty cue log and a fresh account.
    void init() { env.setUp(); }
    void cleanup() { env.tearDown(); }

    // The staysOpen column has no effect in the first row, where there is no dialog to look at.
    // pageAfter tells a key that a dialog used up from one that reached the page: only the row
    // without a dialog leaves settings.
    void backKey_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QString>("pageAfter");
        QTest::newRow("no dialog: the page goes back") << int(Open::Nothing) << false << "main_menu";
        QTest::newRow("waiting, not cancelable: key used up")
            << int(Open::WaitingFixed) << true << "settings";
        QTest::newRow("waiting, cancelable: hidden") << int(Open::WaitingCancelable) << false << "settings";
        QTest::newRow("yes/no on top: key used up") << int(Open::YesOrNoOnTop) << true << "settings";
        QTest::newRow("yes/no: hidden") << int(Open::YesOrNoPlain) << false << "settings";
        QTest::newRow("forced update: key used up") << int(Open::UpdateForced) << true << "settings";
        QTest::newRow("optional update: hidden") << int(Open::UpdateOptional) << false << "settings";
        QTest::newRow("message: hidden") << int(Open::Message) << false << "settings";
    }

    void backKey()
    {
        QFETCH(int, open);
        QFETCH(bool, staysOpen);
        QFETCH(QString, pageAfter);
        // The page is selected and a frame passes before any dialog opens, because a page change
        // hides the page dialogs and the key press should meet a settled page.
        S::OnPageSelected(QStringLiteral("settings"));
        step();

        BaseDialog *dialog = nullptr;
        switch (Open(open)) {
        case Open::Nothing:
            break;
        case Open::WaitingFixed:
        case Open::WaitingCancelable:
            // Both waiting rows share this branch; the second argument is true only for the
            // cancelable one.
            S::waitingDialog->Show({}, Open(open) == Open::WaitingCancelable);
            dialog = S::waitingDialog;
            break;
        case Open::YesOrNoOnTop:
        case Open::YesOrNoPlain:
            S::yesOrNoDialog->Show({}, {}, "?", "yes", "no", Open(open) == Open::YesOrNoOnTop);
            dialog = S::yesOrNoDialog;
            break;
        case Open::UpdateForced:
            // The flag is set in both update cases, so neither row depends on the value it had
            // before.
            S::updateDialog->SetCancelable(false);
            S::updateDialog->Show();
            dialog = S::updateDialog;
            break;
        case Open::UpdateOptional:
            S::updateDialog->SetCancelable(true);
            S::updateDialog->CloseButton();
            S::updateDialog->Show();
            dialog = S::updateDialog;
            break;
        case Open::Message:
            // QFAIL inside a lambda returns only from the lambda. The failure is still recorded
            // for the row, while the checks below go on.
            S::messageDialog->Show("note", [] { QFAIL("the back key must not run the listener"); });
            dialog = S::messageDialog;
            break;
        }

        S::instance()->backKeyPressed();
        step();

        if (dialog)
            QCOMPARE(dialog->IsShowing(), staysOpen);
        QCOMPARE(S::CURRENT_PAGE, pageAfter);
        // One press gives one tab cue in each row, whether it hid a dialog, was used up or moved
        // the page back. The log was emptied in set-up, so nothing earlier is counted.
        QCOMPARE(env.cues.count("play tab"), 1);
    }

    // With every dialog of the kit showing, each press of the back key hides only the first of
    // them in the shell's order; the page goes back once none is left.
    void backKeyOrderWithAllDialogsOpen()
    {
        S::OnPageSelected(QStringLiteral("settings"));
        step();
        // The order in which the dialogs must hide. The list also drives the loop below, so a
        // dialog added to it must be opened further down as well, or its name will be absent from
        // the hidden list.
        const QList<std::pair<QString, BaseDialog *>> order {
            { "yes/no", S::yesOrNoDialog },
            { "waiting", S::waitingDialog },
            { "update", S::updateDialog },
            { "message", S::messageDialog },
            { "go to store", Dialogs::dialogGoToStore },
            { "quit game", Dialogs::dialogQuitGame },
            { "main menu", Dialogs::dialogMainMenu },
            { "submit info", Dialogs::dialogSubmitInfo },
            { "password", Dialogs::dialogPassword },
            { "prizes", Dialogs::dialogPrizes },
        };
        // From here the dialogs open in the reverse of the list, so the yes/no dialog, first to
        // hide, is the last one shown.
        Dialogs::dialogPrizes->Show(
            3, [](bool) {}, [](const QList<Prize> &) {});
        // The prize request is failed at once, so it is not left waiting while the back key is
        // pressed. The dialog stays open after the failure, as its place in the list requires.
        env.server.answer(Kind::Prizes, std::nullopt);
        Dialogs::dialogPassword->Show("password", {});
        Dialogs::dialogSubmitInfo->Show("info", {}, {}, 0, false);
        Dialogs::dialogMainMenu->Show();
        Dialogs::dialogQuitGame->Show();
        Dialogs::dialogGoToStore->Show();
        S::messageDialog->Show("note", {});
        // The update dialog must be cancelable here: a forced one uses the key up and would block
        // the dialogs after it.
        S::updateDialog->SetCancelable(true);
        S::updateDialog->CloseButton();
        S::updateDialog->Show();
        S::waitingDialog->Show({}, true);
        S::yesOrNoDialog->Show({}, {}, "?");

        QStringList hidden;
        for (int press = 0; press < order.size(); ++press) {
            // Taken before the press, so that only a dialog that goes from showing to hidden
            // during this press is added to the hidden list.
            QStringList showing;
            for (const auto &[name, dialog] : order)
                if (dialog->IsShowing())
                    showing << name;
            S::instance()->backKeyPressed();
            step();
            for (const auto &[name, dialog] : order)
                if (showing.contains(name) && !dialog->IsShowing())
                    hidden << name;
            // Catches a press that hides two dialogs. A later press would then find none open and
            // take the page back before the loop has ended.
            QCOMPARE(S::CURRENT_PAGE, QStringLiteral("settings"));
        }
        QStringList expected;
        for (const auto &entry : order)
            expected << entry.first;
        QCOMPARE(hidden, expected);

        // Ten presses have hidden the ten dialogs, so the eleventh is the first to reach the page.
        S::instance()->backKeyPressed();
        step();
        QCOMPARE(S::CURRENT_PAGE, QStringLiteral("main_menu"));
    }

    // The ran column is the exact text the handlers append, empty when neither may run. With
    // stay-on-top, confirm and cancel still act but do not hide the dialog, while close is ignored
    // and makes no sound.
    void yesOrNoButtons_data()
    {
        QTest::addColumn<bool>("stayOnTop");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("showingAfter");
        QTest::addColumn<QString>("ran");
        QTest::addColumn<int>("tabCues");
        QTest::newRow("confirm") << false << "Confirm" << false << "confirm" << 1;
        QTest::newRow("cancel") << false << "Cancel" << false << "cancel" << 1;
        QTest::newRow("close") << false << "Button Close" << false << "" << 1;
        QTest::newRow("on top: confirm runs and stays") << true << "Confirm" << true << "confirm" << 1;
        QTest::newRow("on top: cancel runs and stays") << true << "Cancel" << true << "cancel" << 1;
        QTest::newRow("on top: close does nothing") << true << "Button Close" << true << "" << 0;
    }

    void yesOrNoButtons()
    {
        QFETCH(bool, stayOnTop);
        QFETCH(QString, button);
        QFETCH(bool, showingAfter);
        QFETCH(QString, ran);
        QFETCH(int, tabCues);
        QString log;
        S::YesOrNoDialog *d = S::yesOrNoDialog;
        d->Show([&] { log += "confirm"; }, [&] { log += "cancel"; }, "Title", "Sure", "Never", stayOnTop);
        QCOMPARE(d->title(), QString("Title"));
        QCOMPARE(d->yesLabel(), QString("Sure"));

        // The strings pick the press method here; whatever is neither Confirm nor Cancel counts as
        // close.
        if (button == "Confirm")
            d->pressConfirm();
        else if (button == "Cancel")
            d->pressCancel();
        else
            d->pressClose();

        QCOMPARE(d->IsShowing(), showingAfter);
        // Comparing the whole log also catches a handler that runs twice, which would leave
        // confirmconfirm.
        QCOMPARE(log, ran);
        QCOMPARE(env.cues.count("play tab"), tabCues);
    }

    // Without labels and the last flag, Show falls back to the localized Yes and No and to a
    // dialog that the back key may hide.
    void yesOrNoShortFormUsesYesAndNo()
    {
        S::yesOrNoDialog->Show({}, {}, "Quit?");
        QCOMPARE(S::yesOrNoDialog->yesLabel(), text(L::Keys::Yes));
        QCOMPARE(S::yesOrNoDialog->noLabel(), text(L::Keys::No));
        QVERIFY(!S::yesOrNoDialog->stayOnTop());
        QVERIFY(S::yesOrNoDialog->isCancelable());
    }

    // A confirm action that asks the next question in the same dialog keeps that question open.
    void actionThatShowsTheDialogAgainKeepsIt()
    {
        QString log;
        S::YesOrNoDialog *d = S::yesOrNoDialog;
        d->Show([&] { d->Show([&] { log += "second"; }, {}, "Second?"); }, {}, "First?");
        // The action calls Show again while this press is still being handled. The hiding that
        // normally follows a confirm must not close the new question.
        d->pressConfirm();
        QVERIFY(d->IsShowing());
        QCOMPARE(d->title(), QString("Second?"));
        // This action does not show the dialog again, so the ordinary hiding applies. The log
        // holds second just once, since the first action only asked the next question.
        d->pressConfirm();
        QVERIFY(!d->IsShowing());
        QCOMPARE(log, QString("second"));
    }

    // Goes through the ShellDialogs service rather than the dialog itself. env.quits is raised by
    // the router's quit hook that set-up installs, so it stays 0 after cancel and becomes 1 after
    // the confirm of the second question.
    void askToQuitHookQuitsOnYes()
    {
        Service<ShellDialogs>::get()->askToQuit();
        QVERIFY(S::yesOrNoDialog->IsShowing());
        QCOMPARE(S::yesOrNoDialog->title(), text(L::Keys::Quit));
        S::yesOrNoDialog->pressCancel();
        QCOMPARE(env.quits, 0);
        Service<ShellDialogs>::get()->askToQuit();
        S::yesOrNoDialog->pressConfirm();
        QCOMPARE(env.quits, 1);
    }

    // The back key over the sign-in never quits at once: the login panel goes back to the two
    // choices, and over the choices the player is asked first.
    void backKeyOverTheSignIn()
    {
        S::OnPageSelected(QStringLiteral("splash_screen"));
        step();
        Dialogs::DialogAuthentication *auth = Dialogs::dialogAuthentication;
        auth->ShowRegister({});
        auth->pressLogin();
        // On the sign-in dialog the close button marks an open login panel. The test uses it to
        // tell the panel from the two choices, since the dialog itself is showing in both states.
        QVERIFY(auth->closeVisible());
        S::instance()->backKeyPressed();
        step();
        QVERIFY(auth->IsShowing());
        QVERIFY(!auth->closeVisible());
        QVERIFY(!Dialogs::dialogLogin->IsShowing());
        QVERIFY(!S::yesOrNoDialog->IsShowing());

        // With the panel closed, the second press has no inner step left to undo. It opens the
        // quit question above the sign-in, and nothing quits until that question is answered.
        S::instance()->backKeyPressed();
        step();
        QVERIFY(auth->IsShowing());
        QVERIFY(S::yesOrNoDialog->IsShowing());
        QCOMPARE(S::yesOrNoDialog->title(), text(L::Keys::Quit));
        QCOMPARE(env.quits, 0);
        S::instance()->backKeyPressed(); // closes the question, nothing more
        step();
        QVERIFY(!S::yesOrNoDialog->IsShowing());
        QVERIFY(auth->IsShowing());
        QCOMPARE(env.quits, 0);
    }

    void messageListenerRunsBeforeTheDialogHides()
    {
        bool wasShowing = false;
        // The listener notes the dialog's state from inside the press, the only moment at which
        // running before the hide can be told from running after it.
        S::messageDialog->Show("Hello", [&] { wasShowing = S::messageDialog->IsShowing(); });
        QCOMPARE(S::messageDialog->message(), QString("Hello"));
        QCOMPARE(S::messageDialog->confirmLabel(), text(L::Keys::Ok));
        S::messageDialog->pressConfirm();
        QVERIFY(wasShowing);
        QVERIFY(!S::messageDialog->IsShowing());
    }

    void cancelableWaitingCloseRunsTheAction()
    {
        int ran = 0;
        S::waitingDialog->Show([&] { ++ran; }, true);
        QCOMPARE(S::waitingDialog->waitText(), text(L::Keys::PleaseWait));
        QVERIFY(S::waitingDialog->closeVisible());
        // Close on a cancelable waiting dialog both runs the action and hides it.
        S::waitingDialog->pressClose();
        QCOMPARE(ran, 1);
        QVERIFY(!S::waitingDialog->IsShowing());

        S::waitingDialog->Show([&] { ++ran; }, false);
        QVERIFY(!S::waitingDialog->closeVisible());
        // On a fixed waiting dialog the same press does nothing: ran stays at 1 from the first
        // half. Only Dismiss(), called from code, takes the dialog away.
        S::waitingDialog->pressClose();
        QCOMPARE(ran, 1);
        QVERIFY(S::waitingDialog->IsShowing());
        S::waitingDialog->Dismiss();
        QVERIFY(!S::waitingDialog->IsShowing());
    }

    void updateButtonRunsTheActionAndStays()
    {
        int updates = 0;
        S::updateDialog->SetChangeLog("Faster lobbies");
        S::updateDialog->SetOnUpdateListener([&] { ++updates; });
        S::updateDialog->Show();
        QCOMPARE(S::updateDialog->updateLabel(), text(L::Keys::Update));
        QCOMPARE(S::updateDialog->changeLog(), QString("Faster lobbies"));
        S::updateDialog->pressUpdate();
        QCOMPARE(updates, 1);
        // The dialog stays after the action, unlike a message dialog, which hides once its
        // listener has run.
        QVERIFY(S::updateDialog->IsShowing());
    }

    void toastHidesAfterItsTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("default 3 s") << 3.0;
        QTest::newRow("server toast 4 s") << 4.0;
    }

    void toastHidesAfterItsTime()
    {
        QFETCH(double, seconds);
        // The row whose time equals the default uses the short form without a time, which checks
        // the default itself. The other row hands its time through the service.
        if (seconds == S::Toast::kDefaultSeconds)
            S::Toast::Show("Saved");
        else
            Service<ShellDialogs>::get()->showToast("From the server", seconds);
        QVERIFY(toast()->showing());
        // Looks just before and just after the end. For 3 s, 177 frames reach 2.95 s with the
        // toast still up, and 6 more reach 3.05 s with it gone.
        run(seconds - 0.05);
        QVERIFY(toast()->showing());
        run(0.1);
        QVERIFY(!toast()->showing());
    }

    // The second toast takes over the text, and the first one's time still hides the view.
    void twoToastsShareTheView()
    {
        S::Toast::Show("first", 3);
        run(1.0);
        S::Toast::Show("second", 3);
        QCOMPARE(toast()->text(), QString("second"));
        // The first toast began at 0 s and the second at 1 s. This reaches 2.95 s, just inside the
        // first one's time.
        run(1.95);
        QVERIFY(toast()->showing());
        // At 3.05 s the first toast's timer hides the view, although the second asked to stay
        // until 4 s. The text is still the second's.
        run(0.1);
        QVERIFY(!toast()->showing());
        QCOMPARE(toast()->text(), QString("second"));
        // Reaches 4.55 s, past the second toast's own end at 4 s, to show that its timer leaves
        // the hidden view hidden.
        run(1.5);
        QVERIFY(!toast()->showing());
    }

    // The failure column holds a localization key, or nothing when the password may be sent. The
    // rows fix the order of the checks: first that both fields match, then a length of at least
    // six, then at least one letter and one digit. So a1 against b2 reports the mismatch although
    // both are short, and abc reports its length although it also has no digit.
    void passwordChecks_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("failure");
        QTest::newRow("fields differ") << "abc123"
                                       << "abc124"
                                       << "PasswordsDontMatch";
        QTest::newRow("differ and short: the match comes first") << "a1"
                                                                 << "b2"
                                                                 << "PasswordsDontMatch";
        QTest::newRow("five, letters and digits") << "ab12c"
                                                  << "ab12c"
                                                  << "EnteredPasswordIsTooShort";
        QTest::newRow("three letters: the length comes first") << "abc"
                                                               << "abc"
                                                               << "EnteredPasswordIsTooShort";
        QTest::newRow("six letters") << "abcdef"
                                     << "abcdef"
                                     << "PasswordMustContainDigitAndLetter";
        QTest::newRow("six digits") << "123456"
                                    << "123456"
                                    << "PasswordMustContainDigitAndLetter";
        QTest::newRow("six with symbols, no digit") << "abc!@#"
                                                    << "abc!@#"
                                                    << "PasswordMustContainDigitAndLetter";
        QTest::newRow("six, letters and digits") << "abc123"
                                                 << "abc123"
                                                 << "";
        // Four Persian letters and two Persian digits make six characters, so letters and digits
        // beyond ASCII count for both the length and the content check.
        QTest::newRow("Persian letters and digits") << "رمزم۱۲"
                                                    << "رمزم۱۲"
                                                    << "";
        // Two empty fields match each other, so it is the length check that refuses them.
        QTest::newRow("empty") << ""
                               << ""
                               << "EnteredPasswordIsTooShort";
    }

    void passwordChecks()
    {
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, failure);
        Dialogs::DialogPassword *d = Dialogs::dialogPassword;
        int done = 0;
        d->Show("Choose a password", [&](const QString &, const QString &) { ++done; });
        d->setPassword(password);
        d->setPasswordRepeat(repeat);
        d->pressSave();

        if (failure.isEmpty()) {
            // No toast yet, because the request is still waiting for its reply; the line in sent
            // proves that it went out.
            QVERIFY(!toast()->showing());
            QCOMPARE(env.server.sent, QStringList { "SetPassword " + password });
        } else {
            QVERIFY(toast()->showing());
            QCOMPARE(toast()->text(), L::GetLocalizedValue(failure));
            // A password that fails a check never reaches the server.
            QVERIFY(env.server.sent.isEmpty());
            // Runs past the 3 s a toast lasts by default, to see that the failure toast goes away
            // without help.
            run(3.05);
            QVERIFY(!toast()->showing());
        }
        // The action is called only when a reply ends the exchange. Here the request is either
        // still open or was never made, so the count is 0 in both branches.
        QCOMPARE(done, 0);
        QVERIFY(d->IsShowing());
        // The exchange ends while `done`, which the dialog's action counts in, still exists.
        env.server.answer(Kind::Password, std::nullopt);
    }

    // An empty toastText means that no toast may appear. A refusal without a message and an answer
    // that is neither OK nor NOK both pass silently and leave the dialog open; only OK hides it
    // and stores a credential.
    void passwordReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toastText");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("credentialStored");
        QTest::newRow("no reply") << kNoReply << "" << text(L::Keys::NoConnectionPleaseTryAgain) << false
                                  << false;
        QTest::newRow("refused without message") << int(Codes::RESPONSE_NOK) << ""
                                                 << "" << false << false;
        QTest::newRow("refused with message") << int(Codes::RESPONSE_NOK) << "Too common"
                                              << "Too common" << false << false;
        QTest::newRow("changed") << int(Codes::RESPONSE_OK) << "" << text(L::Keys::changePasswordSuccefully)
                                 << true << true;
        QTest::newRow("other answer") << 200 << ""
                                      << "" << false << false;
    }

    void passwordReplies()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, toastText);
        QFETCH(bool, hidden);
        QFETCH(bool, credentialStored);
        // Starts at 1 so that the switch to 0 after a changed password can be seen.
        env.account.prefs["InstantLoginMode"] = 1;
        QStringList done;
        Dialogs::DialogPassword *d = Dialogs::dialogPassword;
        d->Show("Choose", [&](const QString &p, const QString &c) { done << p + "/" + c; });
        d->setPassword("secret7");
        d->setPasswordRepeat("secret7");
        d->pressSave();
        QVERIFY(env.server.answer(Kind::Password, replyFor(code, message)));

        // The action runs in each row, even with no reply, and receives the password and its
        // repeat. It signals that the exchange ended, not that the password changed.
        QCOMPARE(done, QStringList { "secret7/secret7" });
        QCOMPARE(toast()->showing(), !toastText.isEmpty());
        if (!toastText.isEmpty())
            QCOMPARE(toast()->text(), toastText);
        QCOMPARE(d->IsShowing(), !hidden);
        // Set-up gives a new account with an empty credential, so an empty value here shows that
        // nothing was saved.
        QCOMPARE(env.account.credential, credentialStored ? QString("fresh-credential") : QString());
        if (credentialStored) {
            QCOMPARE(env.account.credentialUserId, 42);
            QCOMPARE(env.account.userId, 42);
            QCOMPARE(env.account.prefs.value("InstantLoginMode"), 0);
        }
    }

    // The before column is the kind the field has when the dialog is shown again. The standard row
    // starts from 2 so that a change to 0 is visible, and the last two rows request 9 and -1,
    // which are no known kinds and must leave 2 and 1 in place.
    void submitInfoInputKinds_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("masked");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("standard") << 2 << int(Codes::INPUT_TYPE_STANDARD) << 0 << false << false;
        QTest::newRow("decimal number") << 0 << int(Codes::INPUT_TYPE_DECIMAL_NUMBER) << 1 << false << true;
        QTest::newRow("password") << 0 << int(Codes::INPUT_TYPE_PASSWORD) << 2 << true << false;
        QTest::newRow("English") << 0 << int(Codes::INPUT_TYPE_ENGLISH) << 3 << false << false;
        QTest::newRow("unknown keeps the password kind") << 2 << 9 << 2 << true << false;
        QTest::newRow("unknown keeps the number kind") << 1 << -1 << 1 << false << true;
    }

    void submitInfoInputKinds()
    {
        QFETCH(int, before);
        QFETCH(int, requested);
        QFETCH(int, kind);
        QFETCH(bool, masked);
        QFETCH(bool, numeric);
        Dialogs::DialogSubmitInfo *d = Dialogs::dialogSubmitInfo;
        // The first Show only brings the field to the starting kind; the second makes the request
        // under test.
        d->Show("Before", {}, {}, before, true);
        d->Show("Title", {}, {}, requested, true);
        QCOMPARE(d->inputType(), kind);
        QCOMPARE(d->masked(), masked);
        QCOMPARE(d->numeric(), numeric);
        QCOMPARE(d->title(), QString("Title"));
        QCOMPARE(d->saveLabel(), text(L::Keys::Save));
    }

    // Kinds 0 and 2 take anything. Kind 1 takes digits, Persian ones included, with a sign only in
    // front and at most one point, so -12.5 passes while 1-2 and 1.2.3 do not. Kind 3 takes only
    // plain English letters and digits, without space or underscore.
    void submitInfoAccepts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("standard: anything") << 0 << "Hello, world! سلام\nnext" << true;
        QTest::newRow("number: digits") << 1 << "09123456789" << true;
        QTest::newRow("number: sign and point") << 1 << "-12.5" << true;
        QTest::newRow("number: Persian digits") << 1 << "۰۹۱۲" << true;
        QTest::newRow("number: two points") << 1 << "1.2.3" << false;
        QTest::newRow("number: letters") << 1 << "12a" << false;
        QTest::newRow("number: sign inside") << 1 << "1-2" << false;
        QTest::newRow("password: anything") << 2 << "p@ss wörd" << true;
        QTest::newRow("English: letters and digits") << 3 << "Gamer42" << true;
        QTest::newRow("English: space") << 3 << "Gamer 42" << false;
        QTest::newRow("English: Persian letters") << 3 << "گیمر" << false;
        QTest::newRow("English: underscore") << 3 << "gamer_42" << false;
    }

    void submitInfoAccepts()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Accepts is called on the class, so these rows need neither an open dialog nor text in
        // its field.
        QCOMPARE(Dialogs::DialogSubmitInfo::Accepts(kind, typed), accepted);
    }

    void submitInfoSaveHandsOverAndEmpties()
    {
        Dialogs::DialogSubmitInfo *d = Dialogs::dialogSubmitInfo;
        QStringList got;
        d->setFieldText("kept from before");
        d->Show(
            "Bio", [&](const QString &t) { got << t; }, "initial value", 0, false);
        // Show leaves the field as it was: the text set earlier is still there and the initial
        // value passed to it does not replace it.
        QCOMPARE(d->fieldText(), QString("kept from before"));
        d->setFieldText("my bio");
        d->pressSave();
        QCOMPARE(got, QStringList { "my bio" });
        // Saving empties the field after handing the text over. Since Show does not clear it, text
        // left behind would turn up at the next opening.
        QCOMPARE(d->fieldText(), QString());
        QVERIFY(!d->IsShowing());
    }

    // An empty shown column marks the successful row. A refusal without a message falls back to a
    // general text here, whereas the password dialog shows nothing in that case.
    void guestRegistration_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("registered") << int(Codes::RESPONSE_OK) << ""
                                    << "";
        QTest::newRow("no reply") << kNoReply << "" << text(L::Keys::NoConnectionPleaseTryAgain);
        QTest::newRow("refused with message") << int(Codes::RESPONSE_NOK) << "Try later"
                                              << "Try later";
        QTest::newRow("refused without message")
            << int(Codes::RESPONSE_NOK) << "" << text(L::Keys::SomethingWrongHappened);
    }

    void guestRegistration()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        int successes = 0;
        Dialogs::DialogAuthentication *auth = Dialogs::dialogAuthentication;
        auth->ShowRegister([&] { ++successes; });
        QCOMPARE(auth->startLabel(), text(L::Keys::Register));
        QVERIFY(!auth->closeVisible());

        // The sign-in dialog gives way to a waiting dialog that cannot be cancelled, so the player
        // cannot start a second registration while the first is open.
        auth->pressStart();
        QVERIFY(!auth->IsShowing());
        QVERIFY(S::waitingDialog->IsShowing());
        QVERIFY(!S::waitingDialog->isCancelable());
        // Resumes the registration inside the call, so the waiting dialog is already gone at the
        // next line.
        QVERIFY(env.server.answer(Kind::Register, replyFor(code, message)));
        QVERIFY(!S::waitingDialog->IsShowing());

        if (shown.isEmpty()) {
            QCOMPARE(successes, 1);
            // The id from the reply has to reach both the stored account and the shared state.
            // Set-up put both at 0, so 42 can only come from this registration.
            QCOMPARE(env.account.userId, 42);
            QCOMPARE(SharedData::UserData::UserId, 42);
            QCOMPARE(env.account.gamerTag, QString("guest_42"));
            // A guest has not chosen a password, and registration turns instant login on; signing
            // in with a password turns it off.
            QCOMPARE(env.account.prefs.value("InstantLoginMode"), 1);
            QCOMPARE(env.account.credential, QString("fresh-credential"));
            QCOMPARE(env.account.refreshes, 1);
            QVERIFY(!S::messageDialog->IsShowing());
            return;
        }
        QCOMPARE(successes, 0);
        QVERIFY(S::messageDialog->IsShowing());
        QCOMPARE(S::messageDialog->message(), shown);
        // Confirming the message leads back to the sign-in, so a failed registration can be tried
        // again.
        S::messageDialog->pressConfirm();
        QVERIFY(auth->IsShowing());
    }

    void passwordLogin_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("signed in") << int(Codes::RESPONSE_OK) << ""
                                   << "";
        QTest::newRow("wrong password") << int(Codes::RESPONSE_NOK) << "Wrong password"
                                        << "Wrong password";
        QTest::newRow("no reply") << kNoReply << "" << text(L::Keys::NoConnectionPleaseTryAgain);
    }

    void passwordLogin()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        int successes = 0;
        Dialogs::DialogAuthentication *auth = Dialogs::dialogAuthentication;
        Dialogs::DialogLogin *login = Dialogs::dialogLogin;
        // Starts at 1, as a guest's would be, so that the password login can be seen to turn it
        // off.
        env.account.prefs["InstantLoginMode"] = 1;
        auth->ShowRegister([&] { ++successes; });
        // Opens the login panel over the sign-in, which also brings up the close button that leads
        // back to the two choices.
        auth->pressLogin();
        QVERIFY(login->IsShowing());
        QVERIFY(auth->closeVisible());
        QCOMPARE(login->gamerTag(), QString());
        login->setGamerTag("Nasrin");
        login->setPassword("pass99");
        login->pressSave();
        // The request goes out during the press with the typed tag and password, before any reply
        // is given.
        QCOMPARE(env.server.sent, QStringList { "AuthenticateUser Nasrin pass99" });
        QVERIFY(!login->IsShowing());
        QVERIFY(S::waitingDialog->IsShowing());

        QVERIFY(env.server.answer(Kind::Authenticate, replyFor(code, message)));
        QVERIFY(!S::waitingDialog->IsShowing());
        // The reply names the player guest_42 while the field held Nasrin, so the stored tag shows
        // which of the two the dialog uses.
        if (shown.isEmpty()) {
            QCOMPARE(successes, 1);
            QCOMPARE(env.account.gamerTag, QString("Nasrin")); // as typed, not as the server spells it
            QCOMPARE(env.account.credentialUserId, 42);
            QCOMPARE(env.account.prefs.value("InstantLoginMode"), 0);
            QVERIFY(!auth->IsShowing());
            return;
        }
        QCOMPARE(successes, 0);
        // After a failure the login panel is open again under the message, so the player can
        // correct the entry without starting over.
        QVERIFY(login->IsShowing());
        QCOMPARE(S::messageDialog->message(), shown);
        S::messageDialog->pressConfirm();
        QVERIFY(auth->IsShowing());
        QVERIFY(auth->closeVisible()); // the way back from the open login panel stays
        // Close ends only the login panel and removes its own button; the sign-in returns to the
        // two choices.
        auth->pressClose();
        QVERIFY(!login->IsShowing());
        QVERIFY(!auth->closeVisible());
    }

    // Only the confirm button may cut the connection; cancel and close both keep the player in the
    // match.
    void quitGame_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("disconnects");
        QTest::newRow("leave") << "Confirm" << 1;
        QTest::newRow("continue") << "Cancel" << 0;
        QTest::newRow("close") << "Button Close" << 0;
    }

    void quitGame()
    {
        QFETCH(QString, button);
        QFETCH(int, disconnects);
        Service<ShellDialogs>::get()->showQuitGameDialog();
        Dialogs::DialogQuitGame *d = Dialogs::dialogQuitGame;
        QVERIFY(d->IsShowing());
        QCOMPARE(d->title(), text(L::Keys::YouWillLoseIfYouLeave));
        QCOMPARE(d->confirmLabel(), text(L::Keys::OkIWantToLeave));
        if (button == "Confirm")
            d->pressConfirm();
        else if (button == "Cancel")
            d->pressCancel();
        else
            d->pressClose();
        QVERIFY(!d->IsShowing());
        // The count comes from the fake's DisconnectPipeline(), which set-up reset to 0. All three
        // buttons hide the dialog and give one tab cue.
        QCOMPARE(env.server.disconnects, disconnects);
        QCOMPARE(env.cues.count("play tab"), 1);
    }

    void goToStoreOpensTheStore()
    {
        // Starts on another page, so that the store page below can only come from the confirm.
        S::OnPageSelected("main_menu");
        Dialogs::dialogGoToStore->Show();
        QCOMPARE(Dialogs::dialogGoToStore->title(), text(L::Keys::YouHaveNotEnoughCoin));
        Dialogs::dialogGoToStore->pressConfirm();
        QVERIFY(!Dialogs::dialogGoToStore->IsShowing());
        QCOMPARE(S::CURRENT_PAGE, QString("store"));
    }

    // The page dialogs belong to the page that opened them; the shell's stay.
    void pageChangeHidesThePageDialogs()
    {
        S::OnPageSelected("playground_tap_fast");
        Dialogs::dialogQuitGame->Show();
        S::waitingDialog->Show({}, false);
        // Both dialogs are open when the page changes. The one for leaving the match goes with its
        // page, while the waiting dialog stays, even though it is not cancelable and nobody
        // dismissed it.
        S::OnPageSelected("matchmaking");
        QVERIFY(!Dialogs::dialogQuitGame->IsShowing());
        QVERIFY(S::waitingDialog->IsShowing());
    }

    void prizes()
    {
        QList<int> loading;
        int listed = -1;
        // The bool is stored as an int, so the checks below compare with true or 0.
        auto indicator = [&](bool visible) { loading << visible; };
        auto list = [&](const QList<Prize> &p) { listed = p.size(); };
        Dialogs::DialogPrizes *d = Dialogs::dialogPrizes;

        d->Show(7, indicator, list);
        QVERIFY(d->IsShowing());
        QCOMPARE(env.server.sent.last(), QString("getLotteryPrizes 7"));
        env.server.answer(Kind::Prizes, std::nullopt);
        // The list holds just the call made by Show: a failed exchange does not call the indicator
        // again.
        QCOMPARE(loading, QList<int> { true });

        // Two requests are now waiting. The fake answers the oldest first, so the next answer
        // belongs to lottery 8, which the dialog has already left for 9.
        d->Show(8, indicator, list);
        d->Show(9, indicator, list);
        DataClass full = reply(Codes::RESPONSE_OK);
        Lottery &lottery = full.lottery.emplace();
        lottery.prizes.emplace();
        lottery.prizes->append(Prize {});
        lottery.prizes->last().name = "Phone";
        lottery.prizes->append(Prize {});
        env.server.answer(Kind::Prizes, full); // the answer for lottery 8 comes too late
        // Still the starting value: the reply for 8 was dropped and did not reach the list action.
        QCOMPARE(listed, -1);
        env.server.answer(Kind::Prizes, full);
        // The same reply now answers the request for 9, and the list action receives its two
        // prizes. answer() takes the reply by value, so full could be sent twice.
        QCOMPARE(listed, 2);
        QCOMPARE(loading.last(), 0);
        QVERIFY(!d->loadingVisible());
        QCOMPARE(d->prizes().first().toMap().value("name").toString(), QString("Phone"));
    }

    // The player's own prize in the dialog carries the claim button, which sends nothing and
    // says how prizes are claimed.
    void prizeClaim_data()
    {
        // An ownerId of 0 means that the prize has no owner at all, which differs from an owner
        // with another id.
        QTest::addColumn<int>("ownerId");
        QTest::addColumn<bool>("mine");
        QTest::newRow("won by the player") << 42 << true;
        QTest::newRow("won by someone else") << 9 << false;
        QTest::newRow("not drawn yet") << 0 << false;
    }
    void prizeClaim()
    {
        QFETCH(int, ownerId);
        QFETCH(bool, mine);
        // Set before the reply arrives, because the owner's id is compared with this one: 42 makes
        // the prize the player's own, 9 does not.
        SharedData::UserData::UserId = 42;
        Dialogs::DialogPrizes *d = Dialogs::dialogPrizes;
        d->Show(7, {}, {});
        DataClass full = reply(Codes::RESPONSE_OK);
        Prize prize;
        prize.name = "Phone";
        // Without this block the optional owner stays empty, as for a prize that is not drawn yet.
        if (ownerId != 0) {
            prize.owner.emplace().id = ownerId;
            prize.owner->gamerTag = "winner";
        }
        full.lottery.emplace().prizes = QList<Prize> { prize };
        env.server.answer(Kind::Prizes, full);
        QCOMPARE(d->prizes().first().toMap().value("mine").toBool(), mine);
        // The request for the prizes is already in the list, so the size is compared before and
        // after the press rather than with 0.
        const int sent = env.server.sent.size();
        // Pressed in all rows, also where the prize is not the player's; there it must do nothing,
        // so no toast appears.
        d->pressClaim(0);
        QCOMPARE(env.server.sent.size(), sent);
        QCOMPARE(toast()->showing(), mine);
        if (mine)
            QCOMPARE(toast()->text(), text(L::Keys::ToClaimPrizeContactSupport));
    }
};

// The guiless main creates a QCoreApplication only, which is enough because no test opens a
// window. The moc include after it is needed since the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestDialogKit)
#include "tst_dialogkit.moc"

/*
 * Runs the sign-in panel and the two server conversations behind it, guest registration and login
 * by gamer tag. Both are coroutines that show the waiting dialog, await the reply, dismiss the
 * waiting dialog and then either adopt the account and run the success action or report the
 * failure. The success action travels the whole way: ShowRegister stores it, the press operations
 * pass it on, and a failure message carries it in its OK handler, which hands it to ShowRegister
 * again.
 */
#include "shell/dialogs/DialogAuthentication.h"

#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/Service.h"
#include "shell/router/ShellServices.h"
#include "shell/dialogs/DialogLogin.h"
#include "shell/dialogs/MessageDialog.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/services/AccountAccess.h"
#include "shell/services/ShellRequests.h"
#include "startup/SharedData.h"

namespace lumeno {

using L = LocalizationManager;

namespace {

void showWaiting()
{
    if (SharedResources::waitingDialog)
        SharedResources::waitingDialog->Show({}, false);
}

void dismissWaiting()
{
    if (SharedResources::waitingDialog)
        SharedResources::waitingDialog->Dismiss();
}

void showMessage(const QString &message, BaseDialog::Action onOk)
{
    if (SharedResources::messageDialog)
        SharedResources::messageDialog->Show(message, std::move(onOk));
}

// Takes over the account of a successful sign-in or registration.
void adopt(int userId, const QString &gamerTag, const QString &credential, bool instantLogin)
{
    // Without the account service nothing is adopted, the credential included.
    AccountAccess *account = Service<AccountAccess>::get();
    if (!account)
        return;
    account->SetUserId(userId);
    account->SetGamerTag(gamerTag);
    account->SetInstantLoginMode(instantLogin);
    // The shared copy of the id is what the prizes dialog compares with a prize's owner.
    SharedData::UserData::UserId = userId;
    Dialogs::SaveCredential(userId, credential);
}

void reopen(BaseDialog::Action onSuccess)
{
    if (Dialogs::dialogAuthentication)
        Dialogs::dialogAuthentication->ShowRegister(std::move(onSuccess));
}

// The message dialog; its OK opens the sign-in dialog again.
void fail(const QString &message, BaseDialog::Action onSuccess)
{
    // The captured action is const inside the handler, so reopen() gets a copy and the handler
    // keeps its own.
    showMessage(message, [onSuccess = std::move(onSuccess)] { reopen(onSuccess); });
}

QString localized(QLatin1String key)
{
    return LocalizationManager::GetLocalizedValue(key);
}

} // namespace

void Dialogs::DialogAuthentication::ShowRegister(Action onSuccess)
{
    Open();
    m_titleRegister = localized(L::Keys::NewUser);
    m_titleLogin = localized(L::Keys::IHaveAnAccount);
    m_startLabel = localized(L::Keys::Register);
    m_loginLabel = localized(L::Keys::Login);
    m_onSuccess = std::move(onSuccess);
    // The way back from the login panel stays while the panel is open (a failed login opens
    // this dialog again over it).
    m_closeVisible = dialogLogin && dialogLogin->IsShowing();
    // One signal serves the four labels and closeVisible, since all five properties notify through
    // textsChanged.
    emit textsChanged();
}

void Dialogs::DialogAuthentication::setCloseVisible(bool visible)
{
    if (m_closeVisible == visible)
        return;
    m_closeVisible = visible;
    emit textsChanged();
}

void Dialogs::DialogAuthentication::pressStart()
{
    if (!IsShowing())
        return;
    tabCue();
    Hide();
    // The coroutine takes the action by value, so its copy outlives the wait even if another
    // ShowRegister replaces m_onSuccess meanwhile.
    registerGuest(m_onSuccess);
}

void Dialogs::DialogAuthentication::pressLogin()
{
    if (!IsShowing())
        return;
    tabCue();
    // This panel stays open beneath the login panel; the flag records that the login panel is in
    // front, and BackKey reads it.
    setCloseVisible(true);
    if (dialogLogin)
        dialogLogin->ShowLogin(m_onSuccess);
}

void Dialogs::DialogAuthentication::pressClose()
{
    if (!m_closeVisible)
        return;
    tabCue();
    setCloseVisible(false);
    if (dialogLogin)
        dialogLogin->Dismiss();
}

bool Dialogs::DialogAuthentication::BackKey()
{
    if (!IsShowing())
        return false;
    if (m_closeVisible) {
        pressClose();
        return true;
    }
    if (ShellDialogs *dialogs = Service<ShellDialogs>::get())
        dialogs->askToQuit();
    // The key counts as handled although the panel stays, so it does not go on to whatever lies
    // behind the sign-in.
    return true;
}

// pressStart drops the returned task, so an exception has to be caught in here; no caller would
// see it.
QCoro::Task<> Dialogs::DialogAuthentication::registerGuest(Action onSuccess)
{
    try {
        ShellRequests *server = Service<ShellRequests>::get();
        AccountAccess *account = Service<AccountAccess>::get();
        if (!server || !account)
            co_return;
        showWaiting();
        const ShellRequests::Reply reply = co_await server->registerGuestUser();
        // Dismissed before the reply is looked at, so that each branch below starts without the
        // waiting dialog.
        dismissWaiting();
        if (!reply) {
            fail(localized(L::Keys::NoConnectionPleaseTryAgain), onSuccess);
            co_return;
        }
        // An OK that carries no account is treated as a refusal, because adopt() needs the
        // account's id and credential.
        if (reply->response != Codes::RESPONSE_OK || !reply->account) {
            // A refusal without a message would leave the player with no way on.
            fail(reply->message.isEmpty() ? localized(L::Keys::SomethingWrongHappened) : reply->message,
                onSuccess);
            co_return;
        }
        adopt(reply->account->id, reply->account->gamerTag, reply->account->credential, true);
        co_await account->RefreshAccountInfo();
        if (onSuccess)
            onSuccess();
    } catch (const std::exception &error) {
        Events::Error(error);
        // The exception may have come out of the await, before the dismissal above was reached.
        dismissWaiting();
        fail(localized(L::Keys::SomethingWrongHappened), onSuccess);
    }
}

// The texts and the action are taken by value because they are used again after the wait. The view
// is a plain pointer that is also used then, so it must outlive the request.
QCoro::Task<> Dialogs::DialogAuthentication::ProcessLogin(
    DialogLogin *view, QString gamerTag, QString password, Action onSuccess)
{
    try {
        ShellRequests *server = Service<ShellRequests>::get();
        AccountAccess *account = Service<AccountAccess>::get();
        if (!server || !account)
            co_return;
        view->Dismiss();
        showWaiting();
        const ShellRequests::Reply reply = co_await server->AuthenticateUser(gamerTag, password);
        dismissWaiting();
        if (!reply) {
            // With the login view open again, the message's OK leads to ShowRegister, which finds
            // the login panel showing and keeps the close button.
            view->Open();
            fail(localized(L::Keys::NoConnectionPleaseTryAgain), onSuccess);
            co_return;
        }
        if (reply->response != Codes::RESPONSE_OK || !reply->account) {
            view->Open();
            // No substitute text is needed here, unlike in registerGuest: the reopened login view
            // already gives the player a way on.
            if (!reply->message.isEmpty())
                fail(reply->message, onSuccess);
            co_return;
        }
        // The tag is the one the player logged in with; a guest has none to give, so registerGuest
        // takes it from the reply. The false turns off the instant login mode that a guest account
        // gets.
        adopt(reply->account->id, gamerTag, reply->account->credential, false);
        co_await account->RefreshAccountInfo();
        if (dialogAuthentication) {
            // pressClose checks this flag alone, so it is cleared before the panel goes.
            dialogAuthentication->setCloseVisible(false);
            dialogAuthentication->Dismiss();
        }
        if (onSuccess)
            onSuccess();
    } catch (const std::exception &error) {
        Events::Error(error);
        dismissWaiting();
        view->Open();
        fail(localized(L::Keys::SomethingWrongHappened), onSuccess);
    }
}

} // namespace lumeno

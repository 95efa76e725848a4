/*
 * Creates the dialog set as children of one Dialogs object, so Qt deletes them with it, and
 * publishes each through a static pointer. Those pointers are usable only between construction and
 * destruction of that object.
 */
#include "shell/dialogs/Dialogs.h"

#include "shell/dialogs/DialogAuthentication.h"
#include "shell/dialogs/DialogLogin.h"
#include "shell/dialogs/DialogMainMenu.h"
#include "shell/dialogs/DialogPassword.h"
#include "shell/dialogs/DialogPrizes.h"
#include "shell/dialogs/DialogQuitGame.h"
#include "shell/dialogs/DialogSubmitInfo.h"
#include "shell/dialogs/GoToStore.h"
#include "shell/services/AccountAccess.h"
#include "protocol/Service.h"

namespace lumeno {

Dialogs::Dialogs(QObject *parent)
    : QObject(parent)
{
    instance = this;
    dialogPassword = new DialogPassword(this);
    dialogSubmitInfo = new DialogSubmitInfo(this);
    dialogAuthentication = new DialogAuthentication(this);
    dialogQuitGame = new DialogQuitGame(this);
    dialogMainMenu = new DialogMainMenu(this);
    dialogPrizes = new DialogPrizes(this);
    dialogLogin = new DialogLogin(this);
    dialogGoToStore = new GoToStore(this);
}

Dialogs::~Dialogs()
{
    // If a newer Dialogs has taken over the statics, they point at its dialogs and must stay.
    if (instance != this)
        return;
    // Cleared before the QObject base deletes the children, so nothing run by that deletion finds
    // a dangling pointer.
    instance = nullptr;
    dialogQuitGame = nullptr;
    dialogSubmitInfo = nullptr;
    dialogMainMenu = nullptr;
    dialogPassword = nullptr;
    dialogPrizes = nullptr;
    dialogAuthentication = nullptr;
    dialogLogin = nullptr;
    dialogGoToStore = nullptr;
}

void Dialogs::SaveCredential(int userId, const QString &credential)
{
    if (AccountAccess *account = Service<AccountAccess>::get())
        account->SaveCredential(userId, credential);
}

void Dialogs::HideAll()
{
    dialogPassword->Dismiss();
    dialogSubmitInfo->Dismiss();
    dialogAuthentication->Dismiss();
    dialogMainMenu->Dismiss();
    dialogPrizes->Dismiss();
    dialogLogin->Dismiss();
    // DialogQuitGame::Dismiss would also call tabCue, which belongs to a press.
    dialogQuitGame->Hide();
    dialogGoToStore->Hide();
}

} // namespace lumeno

/*
 * Fills and shows the leave-the-game question; confirming hides it and asks ShellRequests to
 * disconnect, while cancel and close share one path that only hides it.
 */
#include "shell/dialogs/DialogQuitGame.h"

#include "shell/localization/LocalizationManager.h"
#include "shell/services/ShellRequests.h"
#include "protocol/Service.h"

namespace lumeno {

using L = LocalizationManager;

void Dialogs::DialogQuitGame::Show()
{
    Open();
    m_title = text(L::Keys::YouWillLoseIfYouLeave);
    m_confirm = text(L::Keys::OkIWantToLeave);
    m_cancel = text(L::Keys::ContinueTheGame);
    emit textsChanged();
}

void Dialogs::DialogQuitGame::Dismiss()
{
    tabCue();
    Hide();
}

void Dialogs::DialogQuitGame::pressConfirm()
{
    if (!IsShowing())
        return;
    tabCue();
    Hide();
    // Hide has already run by now, so a missing service skips the disconnect and nothing else.
    if (ShellRequests *server = Service<ShellRequests>::get())
        server->DisconnectPipeline();
}

void Dialogs::DialogQuitGame::pressCancel()
{
    if (!IsShowing())
        return;
    tabCue();
    Hide();
}

void Dialogs::DialogQuitGame::pressClose()
{
    pressCancel();
}

} // namespace lumeno

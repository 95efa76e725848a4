/*
 * Fills and answers the not-enough-coins dialog; confirming announces the choice and then selects
 * the store page, while closing only hides the dialog.
 */
#include "shell/dialogs/GoToStore.h"

#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "startup/Config.h"

namespace lumeno {

using L = LocalizationManager;

void Dialogs::GoToStore::Show()
{
    Open();
    m_title = text(L::Keys::YouHaveNotEnoughCoin);
    m_confirm = text(L::Keys::GoToStore);
    emit textsChanged();
}

void Dialogs::GoToStore::Dismiss()
{
    tabCue();
    Hide();
}

void Dialogs::GoToStore::pressConfirm()
{
    // A press while the dialog is hidden ends here, so the store page is not selected again.
    if (!IsShowing())
        return;
    tabCue();
    Hide();
    emit storeChosen();
    SharedResources::OnPageSelected(Config::PAGE_STORE);
}

void Dialogs::GoToStore::pressClose()
{
    if (!IsShowing())
        return;
    tabCue();
    Hide();
}

} // namespace lumeno

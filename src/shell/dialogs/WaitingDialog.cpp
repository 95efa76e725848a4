/*
 * Shows the waiting notice and, if it may be cancelled, runs the caller's action on close.
 */
#include "shell/dialogs/WaitingDialog.h"

#include "shell/localization/LocalizationManager.h"

namespace lumeno {

using L = LocalizationManager;

void SharedResources::WaitingDialog::Show(Action action, bool cancelable)
{
    m_text = text(L::Keys::PleaseWait);
    Open();
    setCancelable(cancelable);
    m_closeVisible = cancelable;
    // Without a close button the action could not run, so it is dropped here, along with what it
    // captured.
    m_action = cancelable ? std::move(action) : Action {};
    bind();
    emit textsChanged();
}

void SharedResources::WaitingDialog::pressClose()
{
    if (!IsShowing() || !m_closeVisible)
        return;
    const quint64 binding = bind();
    const Action run = m_action;
    if (run)
        run();
    if (stillBound(binding))
        Hide();
}

} // namespace lumeno

#include "shell/dialogs/YesOrNoDialog.h"

#include "shell/localization/LocalizationManager.h"

namespace lumeno {

using L = LocalizationManager;

void SharedResources::YesOrNoDialog::Show(Action confirm, Action cancel, const QString &title)
{
    Show(std::move(confirm), std::move(cancel), title, text(L::Keys::Yes), text(L::Keys::No), false);
}

void SharedResources::YesOrNoDialog::Show(Action confirm, Action cancel, const QString &title,
    const QString &yes, const QString &no, bool stayOnTop)
{
    Open();
    m_title = title;
    m_yes = yes;
    m_no = no;
    m_stayOnTop = stayOnTop;
    m_confirm = std::move(confirm);
    m_cancel = std::move(cancel);
    // A question that must be answered is not dismissed by the back key either.
    setCancelable(!stayOnTop);
    bind();
    emit textsChanged();
}

void SharedResources::YesOrNoDialog::answer(const Action &action)
{
    if (!IsShowing())
        return;
    tabCue();
    const quint64 binding = bind();
    const Action run = action; // the action may show the dialog again and replace it
    if (run)
        run();
    if (!m_stayOnTop && stillBound(binding))
        Hide();
}

void SharedResources::YesOrNoDialog::pressConfirm()
{
    answer(m_confirm);
}

void SharedResources::YesOrNoDialog::pressCancel()
{
    answer(m_cancel);
}

void SharedResources::YesOrNoDialog::pressClose()
{
    if (!IsShowing() || m_stayOnTop)
        return;
    tabCue();
    Hide();
}

} // namespace lumeno

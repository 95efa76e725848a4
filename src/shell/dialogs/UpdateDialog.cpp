/*
 * Holds the texts, close button and action of the update notice; each setter signals the view by
 * itself, so they can be called in any order.
 */
#include "shell/dialogs/UpdateDialog.h"

#include "shell/localization/LocalizationManager.h"
#include "shell/localization/RtlText.h"

namespace lumeno {

using L = LocalizationManager;

void SharedResources::UpdateDialog::SetChangeLog(const QString &changes)
{
    m_changeLog = RtlText::ShapeLines(changes);
    const QString language = L::LoadedLanguage();
    m_centred = language == QLatin1String("EN") || language == QLatin1String("FA") || language.isEmpty();
    emit textsChanged();
}

void SharedResources::UpdateDialog::SetCancelable(bool cancelable)
{
    setCancelable(cancelable);
    // The cancelable flag and the close button change together here, whereas CloseButton() shows
    // the button without touching the flag.
    m_closeVisible = cancelable;
    emit textsChanged();
}

void SharedResources::UpdateDialog::SetOnUpdateListener(Action action)
{
    m_updateLabel = text(L::Keys::Update);
    m_update = std::move(action);
    emit textsChanged();
}

void SharedResources::UpdateDialog::CloseButton()
{
    m_closeVisible = true;
    emit textsChanged();
}

void SharedResources::UpdateDialog::pressUpdate()
{
    if (!IsShowing())
        return;
    // Copied first, as the action may set a new listener while it runs.
    const Action run = m_update;
    if (run)
        run();
}

void SharedResources::UpdateDialog::pressClose()
{
    if (IsShowing() && m_closeVisible)
        Hide();
}

} // namespace lumeno

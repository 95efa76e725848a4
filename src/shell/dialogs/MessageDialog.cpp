/*
 * Runs the one-button notice: Show() stores the message and its listener, and OK runs that
 * listener before hiding.
 */
#include "shell/dialogs/MessageDialog.h"

#include "shell/localization/LocalizationManager.h"

namespace lumeno {

using L = LocalizationManager;

void SharedResources::MessageDialog::Show(const QString &message, Action listener)
{
    m_confirmLabel = text(L::Keys::Ok);
    m_listener = std::move(listener);
    m_message = message;
    const QString language = L::LoadedLanguage();
    m_centred = language == QLatin1String("EN") || language == QLatin1String("FA") || language.isEmpty();
    bind();
    emit textsChanged();
    Open();
}

void SharedResources::MessageDialog::pressConfirm()
{
    if (!IsShowing())
        return;
    const quint64 binding = bind();
    // The listener may call Show() and replace m_listener; this copy keeps the running one alive,
    // and stillBound() then leaves the new message open.
    const Action run = m_listener;
    if (run)
        run();
    if (stillBound(binding))
        Hide();
}

} // namespace lumeno

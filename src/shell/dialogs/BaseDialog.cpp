/*
 * Keeps the shown and cancelable state of a dialog and signals real changes only: opening a shown
 * dialog or hiding a hidden one emits nothing. Close() respects the cancelable flag, Hide() does
 * not.
 */
#include "shell/dialogs/BaseDialog.h"

#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"

namespace lumeno {

BaseDialog::BaseDialog(QObject *parent)
    : QObject(parent)
{
}

void BaseDialog::Open()
{
    if (m_showing)
        return;
    // Set before the signal, so that handlers reading IsShowing() get the new state.
    m_showing = true;
    emit showingChanged();
}

bool BaseDialog::Close()
{
    if (!m_showing)
        return false;
    if (m_cancelable)
        Hide();
    return true;
}

void BaseDialog::setCancelable(bool cancelable)
{
    if (m_cancelable == cancelable)
        return;
    m_cancelable = cancelable;
    emit cancelableChanged();
}

void BaseDialog::Hide()
{
    if (!m_showing)
        return;
    m_showing = false;
    emit showingChanged();
}

void BaseDialog::tabCue()
{
    SharedResources::Audio::PlayTabButtonSound();
}

QString BaseDialog::text(QLatin1String key)
{
    return LocalizationManager::GetLocalizedValue(key);
}

} // namespace lumeno

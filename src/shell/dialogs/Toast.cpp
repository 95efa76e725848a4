/*
 * Shows short notices through one shared object; the timer of an earlier toast can hide a later
 * one. For example, a 4-second toast at 0 s and a 3-second one at 2 s leave the view hidden at 4
 * s.
 */
#include "shell/dialogs/Toast.h"

#include "protocol/FrameClock.h"
#include "shell/localization/LocalizationManager.h"

namespace lumeno {

SharedResources::Toast *SharedResources::Toast::dialogGo()
{
    static Toast *toast = new Toast();
    return toast;
}

void SharedResources::Toast::Show(const QString &message, double seconds)
{
    Toast *toast = dialogGo();
    const QString language = LocalizationManager::LoadedLanguage();
    // Any other language keeps the direction of the previous toast.
    if (language == QLatin1String("EN"))
        toast->m_rtl = false;
    else if (language == QLatin1String("FA"))
        toast->m_rtl = true;
    toast->m_text = message;
    toast->m_showing = true;
    emit toast->changed();
    const quint64 epoch = toast->m_epoch;
    FrameClock::instance().after(seconds, toast, [toast, epoch] {
        if (epoch == toast->m_epoch)
            toast->hideView();
    });
}

void SharedResources::Toast::hideView()
{
    if (!m_showing)
        return;
    m_showing = false;
    emit changed();
}

void SharedResources::Toast::reset()
{
    // Timers already running hold the old number and so do nothing.
    ++m_epoch;
    hideView();
}

} // namespace lumeno

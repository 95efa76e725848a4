/*
 * Looks up the page's two localized texts once at construction and runs its leave dialog, where
 * only a confirmed quit disconnects the pipeline.
 */
#include "WordEaterPlayground.h"

#include "match/common/MatchServices.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"

namespace lumeno {

WordEaterPlayground::WordEaterPlayground(QObject *parent)
    : QObject(parent)
    , m_title(LocalizationManager::GetLocalizedValue(QStringLiteral("WordEater")))
    , m_comingSoon(LocalizationManager::GetLocalizedValue(QStringLiteral("ComingSoon")))
{
    MatchServices::ensure();
}

void WordEaterPlayground::back()
{
    SharedResources::Audio::PlayTabButtonSound();
    // When the backend has a shared dialog it takes over and m_quitDialog stays untouched; the
    // page's own dialog is the fallback.
    if (MatchServices::showQuitGame) {
        MatchServices::showQuitGame();
        return;
    }
    m_quitDialog = true;
    emit quitDialogChanged();
}

void WordEaterPlayground::confirmQuit()
{
    m_quitDialog = false;
    emit quitDialogChanged();
    MatchServices::disconnect();
}

void WordEaterPlayground::cancelQuit()
{
    m_quitDialog = false;
    emit quitDialogChanged();
}

} // namespace lumeno

#include "WordEaterPlayground.h"

#include "match/common/MatchServices.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"

namespace lumeno {

WordEaterPlayground::WordEaterPlayground(QObject *parent)
    : QObject(parent)
    , m_title(LocalizationManager::GetLocalizedValue(QStringLiteral("WordEater")))
    , m_comingSoon(LocalizationManager::GetLocalizedValue(QStringLiteral("ComingSoon")))
{
    MatchServices::ensure();
    // The back key does what the back button does.
    SharedResources::AddBackOverlay(this, [this] {
        back();
        return true;
    });
}

void WordEaterPlayground::back()
{
    SharedResources::Audio::PlayTabButtonSound();
    // Reached without a match there is nothing to leave: straight back to the main menu.
    if (!MatchServices::matchConnected()) {
        MatchServices::toMainMenu();
        return;
    }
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
    if (!MatchServices::matchConnected()) {
        MatchServices::toMainMenu();
        return;
    }
    MatchServices::disconnect();
}

void WordEaterPlayground::cancelQuit()
{
    m_quitDialog = false;
    emit quitDialogChanged();
}

} // namespace lumeno

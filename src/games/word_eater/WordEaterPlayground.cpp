#include "WordEaterPlayground.h"

#include "match/common/MatchServices.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"

namespace lumeno {

WordEaterPlayground::WordEaterPlayground(QObject *parent)
    : GamePage(parent, Messages::None)
    , m_title(LocalizationManager::GetLocalizedValue(QStringLiteral("WordEater")))
    , m_comingSoon(LocalizationManager::GetLocalizedValue(QStringLiteral("ComingSoon")))
{
}

void WordEaterPlayground::back()
{
    SharedResources::Audio::PlayTabButtonSound();
    // Reached without a match there is nothing to leave: straight back to the main menu.
    if (!MatchServices::matchConnected()) {
        MatchServices::toMainMenu();
        return;
    }
    askToQuit();
}

void WordEaterPlayground::leaveMatch()
{
    if (!MatchServices::matchConnected()) {
        MatchServices::toMainMenu();
        return;
    }
    GamePage::leaveMatch();
}

} // namespace lumeno

/*
 * Gives the page its localized title and notice, and handles leaving both with and without a
 * connected match.
 */
#include "WordEaterPlayground.h"

#include "match/common/MatchServices.h"
#include "protocol/Service.h"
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
    if (leftWithoutMatch())
        return;
    askToQuit();
}

// The connection may have ended while the quit dialog was open, so it is checked again before the
// normal disconnect.
void WordEaterPlayground::leaveMatch()
{
    if (leftWithoutMatch())
        return;
    GamePage::leaveMatch();
}

bool WordEaterPlayground::leftWithoutMatch()
{
    // Without the service this returns false, and the callers go on with the usual way out.
    MatchServices *match = Service<MatchServices>::get();
    if (!match || match->matchConnected())
        return false;
    match->toMainMenu();
    return true;
}

} // namespace lumeno

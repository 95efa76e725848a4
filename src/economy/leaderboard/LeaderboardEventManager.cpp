#include "LeaderboardEventManager.h"

#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"

namespace lumeno {

LeaderboardEventManager::LeaderboardEventManager(QObject *parent)
    : QObject(parent)
    , m_dailyCaption(LocalizationManager::GetLocalizedValue(QStringLiteral("Daily")))
    , m_weeklyCaption(LocalizationManager::GetLocalizedValue(QStringLiteral("Weekly")))
{
}

void LeaderboardEventManager::SelectTab(const QString &selectedGo)
{
    SharedResources::Audio::PlayTabButtonSound();
    m_dailyInFront = selectedGo == QLatin1String("TabButtonDaily");
    // Whichever tab was chosen, the daily button's normal tint becomes the pressed colour.
    m_dailyTint = m_pressedColor;
    emit tabChanged();
}

} // namespace lumeno

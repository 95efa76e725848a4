/*
 * Looks the page title up once, at construction, and keeps that text from then on.
 */
#include "FriendsEventManager.h"

#include "shell/localization/LocalizationManager.h"

namespace lumeno {

FriendsEventManager::FriendsEventManager(QObject *parent)
    : QObject(parent)
    , m_title(LocalizationManager::GetLocalizedValue(QStringLiteral("FriendsList")))
{
}

} // namespace lumeno

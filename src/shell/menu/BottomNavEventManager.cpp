#include "shell/menu/BottomNavEventManager.h"

#include "shell/router/SharedResources.h"

namespace lumeno {

BottomNavEventManager::BottomNavEventManager(QObject *parent)
    : QObject(parent)
{
    bottomNavEventManager = this;
    SharedResources::SceneLoader::SetBottomNav(this);
}

BottomNavEventManager::~BottomNavEventManager()
{
    if (bottomNavEventManager == this)
        bottomNavEventManager = nullptr;
    if (SharedResources::SceneLoader::bottomNav == this)
        SharedResources::SceneLoader::SetBottomNav(nullptr);
}

void BottomNavEventManager::SetActive(bool state)
{
    if (m_active == state)
        return;
    m_active = state;
    emit activeChanged();
}

void BottomNavEventManager::SetTabClickable(const QString &tab, bool clickable)
{
    const bool changed
        = clickable ? m_locked.remove(tab) : (!m_locked.contains(tab) && (m_locked.insert(tab), true));
    if (changed)
        emit tabsChanged();
}

} // namespace lumeno

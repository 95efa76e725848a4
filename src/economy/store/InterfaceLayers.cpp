#include "InterfaceLayers.h"

#include "shell/menu/BottomNavEventManager.h"

namespace lumeno {

namespace {

// Hiding the bar hides its header with it; showing it again refreshes both.
class BottomBarLayers : public InterfaceLayers
{
public:
    void setVisible(bool visible) override
    {
        if (BottomNavEventManager *bar = BottomNavEventManager::bottomNavEventManager)
            bar->SetActive(visible);
    }
};

InterfaceLayers *g_installed = nullptr;

} // namespace

InterfaceLayers &InterfaceLayers::instance()
{
    static BottomBarLayers bar;
    return g_installed ? *g_installed : bar;
}

void InterfaceLayers::install(InterfaceLayers *layers)
{
    g_installed = layers;
}

} // namespace lumeno

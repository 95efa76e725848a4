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


} // namespace

InterfaceLayers &InterfaceLayers::bottomBar()
{
    static BottomBarLayers bar;
    return bar;
}

} // namespace lumeno

/*
 * Routes a reload through the installed service, so callers need not know which loader fills the
 * shared state.
 */
#include "shell/services/AppData.h"

#include "protocol/Service.h"
#include "startup/SharedData.h"

namespace lumeno {

namespace {
class SharedDataLoader : public AppData
{
public:
    void reload() override { SharedData::SetAppData(); }
};
} // namespace

void AppData::Reload()
{
    // With no loader installed, nothing is reloaded.
    if (AppData *loader = Service<AppData>::get())
        loader->reload();
}

AppData &AppData::sharedData()
{
    static SharedDataLoader loader;
    return loader;
}

} // namespace lumeno

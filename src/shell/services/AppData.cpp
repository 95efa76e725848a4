/*
 * Reloads the app data through a replaceable function kept in a function-local static, which is
 * empty until setLoader fills it.
 */
#include "shell/services/AppData.h"

#include "startup/SharedData.h"

namespace lumeno {

namespace {
std::function<void()> &loader()
{
    static std::function<void()> installed;
    return installed;
}
} // namespace

void AppData::Reload()
{
    if (loader())
        loader()();
    else
        SharedData::SetAppData();
}

void AppData::setLoader(std::function<void()> replacement)
{
    loader() = std::move(replacement);
}

} // namespace lumeno

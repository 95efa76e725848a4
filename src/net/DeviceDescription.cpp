/*
 * Keeps one process-wide provider of device facts behind a mutex and calls it afresh for every
 * read.
 */
#include "net/DeviceDescription.h"

#include <mutex>

namespace lumeno {

namespace {
std::mutex g_mutex;
std::function<DeviceDescription()> g_provider;
} // namespace

DeviceDescription DeviceDescription::current()
{
    std::function<DeviceDescription()> provider;
    {
        std::lock_guard lock(g_mutex);
        // Copied so that the provider runs unlocked and may itself call setProvider.
        provider = g_provider;
    }
    return provider ? provider() : DeviceDescription {};
}

void DeviceDescription::setProvider(std::function<DeviceDescription()> provider)
{
    std::lock_guard lock(g_mutex);
    g_provider = std::move(provider);
}

} // namespace lumeno

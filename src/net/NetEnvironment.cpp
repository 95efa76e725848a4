/*
 * Hands out the server settings by calling an installed provider, which is swapped and copied
 * under a mutex.
 */
#include "net/NetEnvironment.h"

#include <mutex>

namespace lumeno {

namespace {
std::mutex g_mutex;
std::function<NetEnvironment()> g_provider;
} // namespace

NetEnvironment NetEnvironment::current()
{
    std::function<NetEnvironment()> provider;
    {
        std::lock_guard lock(g_mutex);
        provider = g_provider;
    }
    // Called after unlocking, since a provider that used setProvider under this non-recursive
    // mutex would deadlock.
    return provider ? provider() : NetEnvironment {};
}

void NetEnvironment::setProvider(std::function<NetEnvironment()> provider)
{
    std::lock_guard lock(g_mutex);
    g_provider = std::move(provider);
}

} // namespace lumeno

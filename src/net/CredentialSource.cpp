/*
 * Keeps one replaceable envelope loader behind a mutex.
 */
#include "net/CredentialSource.h"

#include <mutex>

namespace lumeno {

namespace {
std::mutex g_mutex;
std::function<DataClass()> g_loader;
} // namespace

DataClass CredentialSource::Load()
{
    // Copied under the lock but called after its release, so a loader may itself call install
    // without deadlock.
    std::function<DataClass()> loader;
    {
        std::lock_guard lock(g_mutex);
        loader = g_loader;
    }
    return loader ? loader() : DataClass {};
}

void CredentialSource::install(std::function<DataClass()> loader)
{
    std::lock_guard lock(g_mutex);
    g_loader = std::move(loader);
}

} // namespace lumeno

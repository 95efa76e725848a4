/*
 * Runs the asset synchronisation through a replaceable function; while none is installed, the call
 * goes to the asset store's own.
 */
#include "shell/services/AssetCheck.h"

#include "startup/AssetsManager.h"

namespace lumeno {

namespace {
AssetCheck::Synchronize &installed()
{
    static AssetCheck::Synchronize synchronize;
    return synchronize;
}
} // namespace

QCoro::Task<bool> AssetCheck::SynchronizeCatalog()
{
    return installed() ? installed()() : AssetsManager::SynchronizeAssets();
}

void AssetCheck::install(Synchronize synchronize)
{
    installed() = std::move(synchronize);
}

} // namespace lumeno

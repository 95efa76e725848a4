/*
 * Adapts the asset store's synchronisation to the start-up's interface, handing back its task and
 * result unchanged through one shared, stateless object.
 */
#include "shell/services/AssetCheck.h"

#include "startup/AssetsManager.h"

namespace lumeno {

namespace {
class AssetStoreCheck : public AssetCheck
{
public:
    QCoro::Task<bool> SynchronizeCatalog() override { return AssetsManager::SynchronizeAssets(); }
};
} // namespace

AssetCheck &AssetCheck::assetStore()
{
    static AssetStoreCheck store;
    return store;
}

} // namespace lumeno

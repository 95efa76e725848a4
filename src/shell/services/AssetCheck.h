#pragma once
// The start-up's way into the asset store: one synchronisation of the asset catalogue that
// reports whether every needed download succeeded. The app installs the asset store's own
// (Service<AssetCheck>); tests install theirs.

#include <qcoro/qcorotask.h>

namespace lumeno {

class AssetCheck
{
public:
    static constexpr const char *kServiceName = "AssetCheck";
    virtual ~AssetCheck() = default;
    virtual QCoro::Task<bool> SynchronizeCatalog() = 0;

    // The asset store's synchronisation, which the app's wiring installs.
    static AssetCheck &assetStore();
};

} // namespace lumeno

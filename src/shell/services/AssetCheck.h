#pragma once
// The start-up's way into the asset store: one synchronisation of the asset catalogue that
// reports whether every needed download succeeded. By default the asset store's own; tests
// install theirs.

#include <qcoro/qcorotask.h>

#include <functional>

namespace lumeno {

class AssetCheck
{
public:
    using Synchronize = std::function<QCoro::Task<bool>()>;

    // Runs the installed synchronisation, or the asset store's.
    static QCoro::Task<bool> SynchronizeCatalog();
    // Installs a synchronisation; an empty function puts the default back.
    static void install(Synchronize synchronize);
};

} // namespace lumeno

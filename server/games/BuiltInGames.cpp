#include "BuiltInGames.h"

#include "ConnectFourEngine.h"
#include "DotsAndBoxesEngine.h"
#include "MenschEngine.h"
#include "ServerOptions.h"
#include "TapFastEngine.h"

namespace lumeno::server {

void registerBuiltInGames(ServerOptions &options)
{
    DotsAndBoxesEngine::registerWith(options);
    TapFastEngine::registerWith(options);
    ConnectFourEngine::registerWith(options);
    MenschEngine::registerWith(options);
}

} // namespace lumeno::server

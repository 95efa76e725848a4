#include "BuiltInGames.h"

#include "DotsAndBoxesEngine.h"
#include "ServerOptions.h"

namespace lumeno::server {

void registerBuiltInGames(ServerOptions &options)
{
    DotsAndBoxesEngine::registerWith(options);
}

} // namespace lumeno::server

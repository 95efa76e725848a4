/*
 * Registers the engines of six games with the server options, one call per engine class; another
 * game is offered by adding its registerWith() call to this list.
 */
#include "BuiltInGames.h"

#include "BattleBrainsEngine.h"
#include "ConnectFourEngine.h"
#include "DotsAndBoxesEngine.h"
#include "MenschEngine.h"
#include "QuizWarsEngine.h"
#include "ServerOptions.h"
#include "TapFastEngine.h"

namespace lumeno::server {

void registerBuiltInGames(ServerOptions &options)
{
    DotsAndBoxesEngine::registerWith(options);
    BattleBrainsEngine::registerWith(options);
    TapFastEngine::registerWith(options);
    ConnectFourEngine::registerWith(options);
    QuizWarsEngine::registerWith(options);
    MenschEngine::registerWith(options);
}

} // namespace lumeno::server

#pragma once
// Offers every game this server has an engine for.

namespace lumeno::server {

struct ServerOptions;

void registerBuiltInGames(ServerOptions &options);

} // namespace lumeno::server

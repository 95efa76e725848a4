#pragma once
// The operator's web console: plain server-made pages behind a password sign-in.

#include "operator/OperatorHttp.h"

namespace lumeno::server {

struct ServerContext;
class Store;

class Console
{
public:
    Console(ServerContext &server, Store &store);
    HttpResponse handle(const HttpRequest &request);

private:
    ServerContext &m_server;
    Store &m_store;
};

} // namespace lumeno::server

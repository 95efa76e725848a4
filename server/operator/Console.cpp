#include "operator/Console.h"

namespace lumeno::server {

Console::Console(ServerContext &server, Store &store)
    : m_server(server)
    , m_store(store)
{
}

HttpResponse Console::handle(const HttpRequest &)
{
    return HttpResponse::text(404, "Not found\n");
}

} // namespace lumeno::server

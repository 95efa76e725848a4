/*
 * Looks up the source per call; without one, the member initialisers give port 2345.
 */
#include "net/NetEnvironment.h"

#include "protocol/Service.h"

namespace lumeno {

NetEnvironment NetEnvironment::current()
{
    if (NetEnvironmentSource *source = Service<NetEnvironmentSource>::find())
        return source->netEnvironment();
    return {};
}

} // namespace lumeno

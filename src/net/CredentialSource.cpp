/*
 * Looks up the installed source on every call and falls back to a default-constructed envelope.
 */
#include "net/CredentialSource.h"

#include "protocol/Service.h"

namespace lumeno {

DataClass CredentialSource::Load()
{
    if (CredentialSource *source = Service<CredentialSource>::find())
        return source->loadCredentials();
    return DataClass {};
}

} // namespace lumeno

#pragma once
// Where credential-form requests get their envelope: the stored credential with its standard
// fields refreshed, or a newly constructed envelope when none is stored. The credential store of
// the start-up layer is installed as Service<CredentialSource> by the app's wiring; the network
// layer only calls it, on the thread that builds the request.

#include "protocol/DataClass.h"

namespace lumeno {

class CredentialSource
{
public:
    static constexpr const char *kServiceName = "CredentialSource";
    virtual ~CredentialSource() = default;
    virtual DataClass loadCredentials() = 0;

    // The installed source's envelope, or a newly constructed one where none is installed (a
    // tool, a test that signs nobody in).
    static DataClass Load();
};

} // namespace lumeno
